#pragma once

#include "core/printing/PdfWriter.h"

#include <QRgb>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// The print layer (routines_PrnPRV): the drawing vocabulary of the program's one-page
// documents, in centimetres with y running down from a line pageHeight above the bottom edge.
// A document runs OpenPrintDocument, NewPrintPage, the drawing routines, PrintPageFooter and
// ClosePrintDocument. Writer failures pass to the caller as PrintError.

// The one document being written.
struct PrintState final {
    std::unique_ptr<PdfWriter> writer; // a new one for every document
    QString fileName;                  // full path of the PDF; empty between documents
    double pageHeight = 29.6;          // cm: 29.6 portrait, 20.9 landscape
    QRgb accentColour = qRgb(160, 0, 0);
    QRgb boxColour = qRgb(239, 239, 239);
    // The temporary documents written in this session, so that the exit removes these and no
    // other file of the archive folder, which may be any folder.
    QStringList temporaryFiles;
    QString unshown; // the file of the last document when no PDF viewer could show it
};

// The print state of the process.
PrintState& Printing();

// Opens a document: orientation "O" is A4 landscape, anything else A4 portrait. With an empty
// fileName the document gets a temporary name in the archive folder; imageFile, when not empty,
// is the logo (a Windows bitmap) that PrintImage draws.
void OpenPrintDocument(const QString& title, const QString& fileName, const QString& imageFile,
                       const QString& orientation);
// Creates the writer of a document and its file; fileName is in/out (the temporary path when
// it comes in empty). orientationCode "" or "V" is portrait, "O" landscape.
void SetupPdfWriter(const QString& title, const QString& paperCode, double margin, const QString& orientationCode,
                    QString& fileName, const QString& imageFile);
void NewPrintPage();

// Text with its baseline at y; alignCode "S" x is its start, "D" its end, "G" its middle, any
// other code draws nothing. Bold draws in "Fnt1", else "Fnt3"; the current fill colour.
void PrintText(double x, double y, const QString& text, const QString& alignCode, double size, bool bold,
               double rotation);
// PrintText in the accent colour ending at x; mind the argument order.
void PrintTextRight(double x, double y, const QString& text, double rotation, double size, bool bold);
// PrintText in the accent colour starting at x.
void PrintTextLeft(double x, double y, const QString& text, double rotation, double size, bool bold);
// text word-wrapped to lineLength characters, one line every lineStep cm from y down, in the
// accent colour. lastLine <= 0 prints every line and becomes the number of the last; otherwise
// lines 0 to lastLine are printed, empty ones included. A width above 0 (cm) keeps every line
// within that width from x, for text written into a box: a line also breaks where the next
// word would pass the width, and a text with more lines than are printed ends in "…".
void PrintWrappedText(double x, double y, const QString& text, double rotation, double size, bool bold,
                      double lineLength, double lineStep, int& lastLine, double width = 0);
// The lines PrintWrappedText prints (0 to lastLine, widened), with lastLine handled the same.
// fits, when given, tells whether a line is narrow enough: lines break and are widened only as
// far as it allows, and the last line printed of a longer text ends in "…".
QStringList WrapLines(const QString& text, double lineLength, int& lastLine,
                      const std::function<bool(const QString&)>& fits = {});
// The width of text in cm as PrintText draws it.
double PrintTextWidth(const QString& text, double size, bool bold);
// size, or the smaller size at which text is width cm wide when at size it would be wider.
double SizeWithin(const QString& text, double size, bool bold, double width);
// A labelled field box with (x1, y1) top-left and (x2, y2) bottom-right.
void PrintFieldBox(double x1, double y1, double x2, double y2, double size, bool framed, const QString& caption,
                   bool rounded, bool shadowed, const QString& value, bool valueRight);
// A dashed line (0.5 cm dash, 0.3 cm gap; the pattern stays for the rest of the page).
void PrintLine(double x1, double y1, double x2, double y2);
// The logo loaded by OpenPrintDocument stretched into the box; nothing when imageFile is empty
// or the logo was not a bitmap.
void PrintImage(const QString& imageFile, double x1, double y1, double x2, double y2);
// The footer rule and texts of an A4 portrait page, the texts 0.6 cm above the bottom edge;
// ends the page.
void PrintPageFooter(const QString& leftText, const QString& rightText);
// Writes and closes the file, hands it to the PDF viewer and forgets the document. A file that
// no viewer could show is logged and kept for TakeUnshownDocument.
void ClosePrintDocument();
// Removes the temporary documents written in this session, and those earlier sessions of this
// user wrote and left (a session ended by its window's close box or a crash); the documents of
// a session still running beside this one stay. No other file is touched.
void RemoveTemporaryDocuments();
// The path of the last document written when no PDF viewer was found to show it, once: the
// window that printed it tells the user where it is. Empty when it was shown.
QString TakeUnshownDocument();
