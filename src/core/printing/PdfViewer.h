#pragma once

#include <QString>

// Where a finished document goes: the system's PDF viewer, or a test's stand-in.
class PdfViewer {
public:
    virtual ~PdfViewer() = default;
    // Shows the PDF file at path; does not wait for the viewer. False when no viewer was found
    // to show it.
    virtual bool Open(const QString& path) = 0;
};

// The viewer in use: the system's unless one was installed.
PdfViewer& CurrentPdfViewer();
// Makes viewer (not owned) the one in use; nullptr puts the system's back.
void InstallPdfViewer(PdfViewer* viewer);
