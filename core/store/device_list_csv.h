#pragma once
// A device list as a CSV file (CCsvWriter: UTF-8 with a byte-order mark,
// quoted fields, formulas neutralised): a header row, then one row per
// device with the texts a list shows. The list pages' Export and devicectl
// search --csv write it.
//
// Pure; any thread once the language is loaded. The stream belongs to the
// caller.

#include <ostream>
#include <string>
#include <vector>

#include "model/ap_info_stu.h"
#include "store/device_list_text.h"

struct CsvColumn {
  PageColumn content;
  std::string header;  // as the file shows it, in the language wanted
};

// False when the stream failed.
bool WriteDeviceListCsv(std::ostream& out, const std::vector<CsvColumn>& columns,
                        const std::vector<ap_info_stu>& devices);
