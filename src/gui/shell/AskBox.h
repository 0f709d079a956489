#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// The title of every message box, the question dialog and the alert alike. The alert has no
// title bar, but the desktop names its window in the task switcher and the window list.
inline constexpr QLatin1String MessageBoxTitle("ATTENZIONE");

// Shows a message: with at least one non-empty caption the question dialog `Box` with up to
// four buttons, answering the number (1-4) of the one pressed; with four empty captions the
// alert `ALERT`, answering 1.
qint16 AskBox(const QVariant& message, const QString& caption1, const QString& caption2, const QString& caption3,
              const QString& caption4);

// Answers AskBox in place of the dialogs, so that windows can be driven without a modal loop.
// It gets the message as it would be shown and the four captions; for the alert its answer is
// not used (AskBox answers 1).
class AskBoxSeam {
public:
    virtual ~AskBoxSeam() = default;
    virtual qint16 answer(const QString& message, const QStringList& captions) = 0;
};

// Routes AskBox to the seam; nullptr brings back the dialogs.
void setAskBoxSeam(AskBoxSeam* seam);
