#pragma once
// CTIpAddressCtrl: an IPv4 address entry of four number fields joined by
// dots, like the address control administrators know from other tools.
//
// Typing: a field takes a number from 0 to 255; a digit that would make it
// larger is refused with a hint. Once a field can take no further digit
// (three digits, or a number that any digit would push past 255) the entry
// moves on to the next field, and a dot typed right after such a move is
// swallowed, so "192.168.5.10" typed as it is read lands in the four fields.
// Otherwise a dot moves on from a field that holds a number. Backspace at
// the start of a field goes back to the end of the previous one. Pasting a
// whole address, into any field, fills all four.
//
// Text() is empty while every field is empty; otherwise it is four decimal
// octets joined by dots, an empty field counting as 0. User-interface thread
// only.

#include <QFrame>
#include <QString>
#include <array>

class QLineEdit;

class CTIpAddressCtrl : public QFrame {
  Q_OBJECT
 public:
  explicit CTIpAddressCtrl(QWidget* parent = nullptr);

  QString Text() const;
  // "a.b.c.d" with numbers 0 to 255 (blanks around it allowed) fills the
  // fields; any other text empties them.
  void SetText(const QString& text);
  void Clear();
  QLineEdit* Field(int index) const { return fields_[index]; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  int IndexOf(const QObject* watched) const;
  void OnFieldEdited(int index);
  void FocusField(int index);
  // Fills every field when `text` is a whole address; false otherwise.
  bool PasteAddress(const QString& text);
  bool OnKeyPress(int index, const QKeyEvent& key);
  void ShowContextMenu(int index, const QPoint& globalPos);
  void ShowRangeHint(int index);

  std::array<QLineEdit*, 4> fields_{};
  // The field the entry moved into by itself, until the next key; a dot
  // typed there is the one the user meant for the move just made.
  int autoEntered_ = -1;
};
