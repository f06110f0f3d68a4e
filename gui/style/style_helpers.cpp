/*
 * Converts AppSettings colours and fonts to Qt values and applies them to picture buttons and grid
 * cells. Header cells always go in row 0 and re-fit that row. All body cells go through one
 * writer; each public helper passes only a different text colour.
 */
#include "style/style_helpers.h"

#include "controls/grid/grid_ctrl.h"
#include "controls/skin_font.h"
#include "controls/t_button_picture.h"

// Only the red, green and blue parts are taken, so the colour is fully opaque.
QColor ToQColor(const Colour& colour) { return QColor(colour.red, colour.green, colour.blue); }

QString FontFace(const AppSettings& style) { return QString::fromStdString(style.FontName); }

QFont GridHeaderFont(const AppSettings& style) {
  return SkinFont(FontFace(style), style.GridTitleFont.weight, style.GridTitleFont.height);
}

QFont GridBodyFont(const AppSettings& style) {
  return SkinFont(FontFace(style), style.GridFont.weight, style.GridFont.height);
}

void StyleMenuButton(const AppSettings& style, CTButtonPicture& button, const QString& text) {
  button.setText(text);
  button.SetFontSpec(FontFace(style), style.ButtonMenuFontWeight, style.ButtonMenuFontHeight);
  button.SetTextColours(ToQColor(style.ButtonMenuFontColor), ToQColor(style.TextDownColor));
  // Unlike StyleButton, this also sets kPlaceLeft with 50 as the placement and repaints at once,
  // so the menu button shows its new text straight away.
  button.SetPlacement(kPlaceLeft, 50);
  button.repaint();
}

void StyleButton(const AppSettings& style, CTButtonPicture& button, const QString& text) {
  button.setText(text);
  button.SetFontSpec(FontFace(style), style.ButtonFontWeight, style.ButtonFontHeight);
  button.SetTextColours(ToQColor(style.ButtonFontColor), ToQColor(style.TextDownColor));
}

void SetGridHeaderCell(const AppSettings& style, CGridCtrl& grid, int column, const QString& text,
                       int width) {
  grid.SetColumnWidth(column, width);
  grid.SetItemFormat(0, column, Qt::AlignCenter);
  grid.SetItemFont(0, column, GridHeaderFont(style));
  grid.SetItemFgColour(0, column, ToQColor(style.GridTextColor));
  grid.SetItemText(0, column, text);
  grid.SetItemBkColour(0, column, ToQColor(style.GridTitleBkColor));
  // AutoSizeHeaderRow runs after every header cell, so the row is re-fitted each time a column
  // title is set.
  grid.AutoSizeHeaderRow();
}

namespace {
void WriteBodyCell(const AppSettings& style, CGridCtrl& grid, int row, int column,
                   const QString& text, Qt::Alignment format, const Colour& colour) {
  grid.SetItemFormat(row, column, format);
  grid.SetItemFont(row, column, GridBodyFont(style));
  grid.SetItemText(row, column, text);
  grid.SetItemFgColour(row, column, ToQColor(colour));
  // Row 0, the header, keeps its own height. A row at or past GetRowCount is not resized.
  if (row > 0 && row < grid.GetRowCount()) grid.SetRowHeight(row, GridRowHeight);
}
}  // namespace

void SetGridCell(const AppSettings& style, CGridCtrl& grid, int row, int column,
                 const QString& text, Qt::Alignment format) {
  // Plain body cells take GridTitleTextColor. The offline and online helpers below differ only in
  // taking TextUnlineColor and TextOnlineColor.
  WriteBodyCell(style, grid, row, column, text, format, style.GridTitleTextColor);
}

void SetGridCellOffline(const AppSettings& style, CGridCtrl& grid, int row, int column,
                        const QString& text, Qt::Alignment format) {
  WriteBodyCell(style, grid, row, column, text, format, style.TextUnlineColor);
}

void SetGridCellOnline(const AppSettings& style, CGridCtrl& grid, int row, int column,
                       const QString& text, Qt::Alignment format) {
  WriteBodyCell(style, grid, row, column, text, format, style.TextOnlineColor);
}
