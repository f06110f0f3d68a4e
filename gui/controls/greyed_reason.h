#pragma once
// Greyed controls that say why: a control that cannot be used shows the
// reason as its tip (Qt shows tips on disabled widgets too); once it can be
// used again the tip goes.
//
// User-interface thread only.

#include <QString>

class QWidget;

void SetEnabledWithReason(QWidget* control, bool enabled, const QString& reason);
