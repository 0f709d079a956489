#pragma once

// Where the program meets something a test stands in for (the PDF viewer, a printer, a dialog,
// the proxy setting, the answers of AskBox): one small interface, the system's implementation
// in use unless a test installed its own.
//
// The interface's source file gives the system's implementation:
//     template <> PdfViewer& Seam<PdfViewer>::system() { static SystemPdfViewer viewer; return viewer; }
// and its header declares that specialization, so that every user sees it.
template <class Interface> class Seam final {
public:
    Seam() = delete;

    // The implementation in use.
    static Interface& current() { return s_installed ? *s_installed : system(); }
    // Makes standIn (not owned) the one in use; nullptr puts the system's back.
    static void install(Interface* standIn) { s_installed = standIn; }

private:
    static Interface& system();

    static inline Interface* s_installed = nullptr;
};
