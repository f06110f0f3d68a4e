/*
 * Enables or greys a control, and keeps the reason as its tip only while it is greyed.
 */
#include "controls/greyed_reason.h"

#include <QWidget>

void SetEnabledWithReason(QWidget* control, bool enabled, const QString& reason) {
  control->setEnabled(enabled);
  control->setToolTip(enabled ? QString() : reason);
}
