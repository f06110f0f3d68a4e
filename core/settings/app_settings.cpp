/*
 * Builds an AppSettings from one table of Setting.ini keys, so reading the file and taking the
 * built-in defaults run the same loop and differ only in where each key's text comes from.
 * SettingsFrom asks its callback for each key's text in table order and parses it by the type of
 * member the key points at. It then derives the two grid font descriptions from fields the loop
 * has filled. ReadAppSettings adds the version text and program directory afterwards, which
 * DefaultAppSettings leaves empty.
 */
#include "settings/app_settings.h"

#include <functional>
#include <variant>

#include "settings/setting_reader.h"
#include "util/program_paths.h"

namespace {

// One key of Setting.ini: its section, its built-in default and the member it
// fills. Colours are parsed with ParseColour (an invalid value leaves the
// member as it was), integers with ParseInteger, texts are taken as read.
struct SettingKey {
  const char* section;
  const char* key;
  const char* defaultValue;
  // The alternative held selects the parser, so a key's member type and the way its text is read
  // cannot disagree.
  std::variant<Colour AppSettings::*, int AppSettings::*, std::string AppSettings::*> member;
};

// Every key, in reading order.
const SettingKey kSettingKeys[] = {
    {"Color", "ChildBkColor", "255,255,255", &AppSettings::ChildBkColor},
    {"Font", "FontName", "Arial", &AppSettings::FontName},
    {"Color", "ButtonMenuFontColor", "0,0,0", &AppSettings::ButtonMenuFontColor},
    {"Font", "ButtonMenuFontWeight", "0", &AppSettings::ButtonMenuFontWeight},
    {"Font", "ButtonMenuFontHeight", "15", &AppSettings::ButtonMenuFontHeight},
    {"Color", "ButtonFontColor", "0,0,0", &AppSettings::ButtonFontColor},
    {"Font", "ButtonFontWeight", "0", &AppSettings::ButtonFontWeight},
    {"Font", "ButtonFontHeight", "15", &AppSettings::ButtonFontHeight},
    {"Font", "StaticFontWeight", "0", &AppSettings::StaticFontWeight},
    {"Font", "StaticFontHeight", "15", &AppSettings::StaticFontHeight},
    {"Color", "StaticFontTextColor", "0,0,0", &AppSettings::StaticFontTextColor},
    {"Color", "StaticFontBkColor", "255,255,255", &AppSettings::StaticFontBkColor},
    {"Color", "TextDownColor", "216,34,40", &AppSettings::TextDownColor},
    {"Color", "LineColor", "215,215,215", &AppSettings::LineColor},
    {"Color", "StaticTextNumberColor", "142,142,142", &AppSettings::StaticTextNumberColor},
    {"Font", "GridTitleFontWeight", "700", &AppSettings::GridTitleFontWeight},
    {"Font", "GridTitleFontHeight", "15", &AppSettings::GridTitleFontHeight},
    {"Font", "GridFontWeight", "0", &AppSettings::GridFontWeight},
    {"Font", "GridFontHeight", "15", &AppSettings::GridFontHeight},
    {"Color", "GridTextColor", "0,0,0", &AppSettings::GridTextColor},
    {"Color", "GridTitleTextColor", "237,112,32", &AppSettings::GridTitleTextColor},
    {"Color", "GridTitleBkColor", "221,217,196", &AppSettings::GridTitleBkColor},
    {"Color", "TextUnlineColor", "142,142,142", &AppSettings::TextUnlineColor},
    {"Color", "TextOnlineColor", "0,153,0", &AppSettings::TextOnlineColor},
    {"Setting", "retransmission_max", "3", &AppSettings::retransmission_max},
    {"Setting", "retransmission_interval", "2000", &AppSettings::retransmission_interval},
    {"Setting", "SearchAtStart", "1", &AppSettings::SearchAtStart},
};

// Fills every key's member from its value, then the two grid fonts.
AppSettings SettingsFrom(const std::function<std::string(const SettingKey&)>& valueOf) {
  // Starts from the struct's initializers, so a colour whose text fails ParseColour stays black:
  // "300,0,0" for LineColor leaves red, green and blue at 0.
  AppSettings settings;
  for (const SettingKey& key : kSettingKeys) {
    const std::string value = valueOf(key);
    if (const auto* colour = std::get_if<Colour AppSettings::*>(&key.member)) {
      ParseColour(value, settings.**colour);
    } else if (const auto* number = std::get_if<int AppSettings::*>(&key.member)) {
      settings.** number = ParseInteger(value);
    } else {
      // The variant has only three alternatives, so the remaining one is the string member and
      // std::get cannot throw here.
      settings.*std::get<std::string AppSettings::*>(key.member) = value;
    }
  }
  // Built after the loop because it needs FontName and the grid heights and weights, whatever
  // order the table lists them in.
  settings.GridTitleFont = {settings.GridTitleFontHeight, settings.GridTitleFontWeight,
                            settings.FontName};
  settings.GridFont = {settings.GridFontHeight, settings.GridFontWeight, settings.FontName};
  return settings;
}

}  // namespace

AppSettings ReadAppSettings() {
  AppSettings settings = SettingsFrom(
      [](const SettingKey& key) { return ReadSetting(key.section, key.key, key.defaultValue); });
  settings.VersionText = "V" + GetFileVersionText();
  settings.ProgramDirectory = GetExeDirectory();
  return settings;
}

AppSettings DefaultAppSettings() {
  // Each default text goes through the same parsers, so "216,34,40" becomes red 216, green 34,
  // blue 40 just as if the file held it.
  return SettingsFrom([](const SettingKey& key) { return std::string(key.defaultValue); });
}
