#pragma once

#include "core/shell/Seam.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// The title of every message box, the question dialog and the alert alike. The alert has no
// title bar, but the desktop names its window in the task switcher and the window list.
inline constexpr QLatin1String MessageBoxTitle("ATTENZIONE");

// Shows a message: with at least one non-empty caption the question dialog (`QuestionDialog`) with up to
// four buttons, answering the number (1-4) of the one pressed; with four empty captions the
// alert (`AlertDialog`), answering 1.
qint16 AskBox(const QVariant& message, const QString& caption1, const QString& caption2, const QString& caption3,
              const QString& caption4);

// Tells the user message in the alert (AskBox with four empty captions).
void Alert(const QString& message);

// What a window about to close does with the changes not saved: the user's answer (SI / NO /
// ANNULLA) to question, by default whether to save them.
enum class UnsavedChanges { Save, Discard, Stay };
UnsavedChanges AskSaveChanges(const QString& question = {});

// Who answers AskBox: the user through the dialogs, or a test, so that windows can be driven
// without a modal loop. It gets the message as it would be shown and the four captions; for the
// alert its answer is not used (AskBox answers 1).
class AskBoxAnswers {
public:
    virtual ~AskBoxAnswers() = default;
    virtual qint16 answer(const QString& message, const QStringList& captions) = 0;
};

// The user, through the dialogs.
template <> AskBoxAnswers& Seam<AskBoxAnswers>::system();
