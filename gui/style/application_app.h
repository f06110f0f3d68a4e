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

#include "style/skin_paths.h"
#include "style/style_helpers.h"

struct CApplicationApp {
  // Setting.ini: the look and the engine's retransmission; the built-in
  // defaults until the start-up reads it.
  AppSettings style = DefaultAppSettings();
  SkinPaths skin;
  QString versionText;

  QString SkinFile(const std::string& path) const { return QString::fromStdString(path); }
};
