#pragma once

#include <QString>
#include <QVariant>

// Shows a message: with at least one non-empty caption the question dialog `Box` with up to
// four buttons, answering the number (1-4) of the one pressed; with four empty captions the
// alert `ALERT`, answering 1.
qint16 AskBox(const QVariant& message, const QString& caption1, const QString& caption2,
              const QString& caption3, const QString& caption4);
