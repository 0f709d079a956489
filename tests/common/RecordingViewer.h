#pragma once

#include "core/printing/PdfViewer.h"
#include "core/shell/Seam.h"

#include <QStringList>

// Stands in for the PDF viewer while it lives: records the files it is asked to show.
class RecordingViewer final : public PdfViewer {
public:
    RecordingViewer() { Seam<PdfViewer>::install(this); }
    ~RecordingViewer() override { Seam<PdfViewer>::install(nullptr); }
    Q_DISABLE_COPY_MOVE(RecordingViewer)

    bool Open(const QString& path) override
    {
        opened << path;
        return found;
    }

    bool found = true; // false: no viewer on this machine
    QStringList opened;
};
