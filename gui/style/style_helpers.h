#pragma once
// The skin's colours and fonts (the Color and Font settings of AppSettings)
// converted where widgets take them, and the helpers that style picture
// buttons and grid cells with them.
//
// User-interface thread only.

#include <QColor>
#include <QFont>
#include <QString>

#include "settings/app_settings.h"

class CTButtonPicture;
class CGridCtrl;

inline constexpr int GridRowHeight = 48;

QColor ToQColor(const Colour& colour);
// FontName, the face of every font the program makes.
QString FontFace(const AppSettings& style);
QFont GridHeaderFont(const AppSettings& style);
QFont GridBodyFont(const AppSettings& style);

void StyleMenuButton(const AppSettings& style, CTButtonPicture& button, const QString& text);
void StyleButton(const AppSettings& style, CTButtonPicture& button, const QString& text);
void SetGridHeaderCell(const AppSettings& style, CGridCtrl& grid, int column, const QString& text,
                       int width);
// Body cells in the grid text colour, the offline colour and the online
// colour; each sets the row's height to GridRowHeight.
void SetGridCell(const AppSettings& style, CGridCtrl& grid, int row, int column,
                 const QString& text, Qt::Alignment format = Qt::AlignCenter);
void SetGridCellOffline(const AppSettings& style, CGridCtrl& grid, int row, int column,
                        const QString& text, Qt::Alignment format = Qt::AlignCenter);
void SetGridCellOnline(const AppSettings& style, CGridCtrl& grid, int row, int column,
                       const QString& text, Qt::Alignment format = Qt::AlignCenter);
