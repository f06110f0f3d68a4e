#pragma once
// CApplicationApp: the look and identity of the program that every window
// reads: the skin's style and picture paths, the program directory, the
// version text and the engine's retransmission settings. Start-up fills it
// once; windows only read it afterwards. What pages reach beyond that (the
// engine, the store, the menu and the container) comes through their page
// services.
//
// User-interface thread only.

#include <QString>
#include <string>

#include "settings/skin_paths.h"
#include "settings/style_helpers.h"

struct CApplicationApp {
  SkinStyle style;
  SkinPaths skin;
  std::string programDirectory;
  QString versionText;
  int retransmissionMax = 3;
  int retransmissionInterval = 2000;

  QString SkinFile(const std::string& path) const { return QString::fromStdString(path); }
};
