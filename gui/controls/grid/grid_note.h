#pragma once
// CGridNote: a few lines of text over the body of an empty grid, saying why
// it is empty and what to do. It shows until the grid gets a body row or the
// owner clears it, so a note about one search never outlives the rows that
// answer it. Does not take the mouse.
//
// Owned by the grid's viewport. User-interface thread only.

#include <QLabel>

class CGridCtrl;

class CGridNote : public QLabel {
  Q_OBJECT
 public:
  CGridNote(CGridCtrl& grid, const QFont& font, const QColor& colour);

  // Shows `text` while the grid has no body rows; an empty text hides it.
  void SetNote(const QString& text);
  void Clear() { SetNote(QString()); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Place();

  CGridCtrl& grid_;
};
