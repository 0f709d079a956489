#pragma once

#include "core/shell/Seam.h"

#include <QString>

// Where a finished document goes: the system's PDF viewer, or a test's stand-in.
class PdfViewer {
public:
    virtual ~PdfViewer() = default;
    // Shows the PDF file at path; does not wait for the viewer. False when no viewer was found
    // to show it.
    virtual bool Open(const QString& path) = 0;
};

// The system's viewer: the program the desktop registered for PDF.
template <> PdfViewer& Seam<PdfViewer>::system();
