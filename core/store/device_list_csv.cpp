/*
 * Writes the columns' headers as one row, then each device's DeviceColumnText per column as one
 * row, through a single CCsvWriter on the caller's stream.
 */
#include "store/device_list_csv.h"

#include "util/csv_writer.h"

bool WriteDeviceListCsv(std::ostream& out, const std::vector<CsvColumn>& columns,
                        const std::vector<ap_info_stu>& devices) {
  CCsvWriter writer(out);
  std::vector<std::string> fields;
  fields.reserve(columns.size());
  for (const CsvColumn& column : columns) fields.push_back(column.header);
  bool written = writer.WriteRow(fields);
  for (const ap_info_stu& device : devices) {
    fields.clear();
    for (const CsvColumn& column : columns)
      fields.push_back(DeviceColumnText(column.content, device));
    // Later rows are still written after a failed one, and the result stays false once any row has
    // failed.
    written = writer.WriteRow(fields) && written;
  }
  return written;
}
