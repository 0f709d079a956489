#pragma once

#include "core/shell/Seam.h"

#include <QString>
#include <QStringList>

class QWidget;

// Asks the user for one existing file: the system's open-file dialog, or a test's stand-in.
class OpenFileDialog {
public:
    virtual ~OpenFileDialog() = default;
    // The chosen path, or "" when the dialog was cancelled. filter lists the entries as Qt
    // writes them ("JPEG (*.jpg *.jpeg);;CompuServe GIF (*.gif)"), the first one selected.
    virtual QString GetOpenFileName(QWidget* owner, const QString& title, const QString& folder,
                                    const QString& filter) = 0;
    // Several files at once (all those of a folder, selected together); none when cancelled.
    // One file as GetOpenFileName asks, unless the dialog takes more.
    virtual QStringList GetOpenFileNames(QWidget* owner, const QString& title, const QString& folder,
                                         const QString& filter)
    {
        const QString one = GetOpenFileName(owner, title, folder, filter);
        return one.isEmpty() ? QStringList() : QStringList{one};
    }
};

// The system's open-file dialog.
template <> OpenFileDialog& Seam<OpenFileDialog>::system();
