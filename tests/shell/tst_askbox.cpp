/*
 * Tests the message-box layer: the QuestionDialog with up to four captioned buttons, the
 * AlertDialog with one OK button, and AskBox, which shows one of them modally and returns the
 * number of the pressed button. The layout tests build the dialogs directly and check sizes,
 * fonts, colours, focus and Tab order. The AskBox tests answer the real modal dialog from a
 * zero-delay timer that fires inside the dialog's own event loop. The last tests install a
 * scripted AskBoxAnswers and then install nullptr again, so that later tests see real dialogs.
 * initTestCase applies the theme first, because the colours and fonts checked here come from it.
 */
#include "core/printing/PrintLayer.h"
#include "core/shell/RowMerge.h"
#include "gui/company/CompanyHeaderForm.h"
#include "gui/shell/AlertDialog.h"
#include "gui/shell/AskBox.h"
#include "gui/shell/LoginWindow.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/PrintedDocument.h"
#include "gui/shell/QuestionDialog.h"
#include "gui/ui/Controls.h"
#include "gui/ui/Theme.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Runs action on the modal dialog AskBox opens, from inside its modal loop.
void onModalDialog(std::function<void(QWidget*)> action)
{
    // The zero-delay timer is queued before AskBox is called, so it fires inside the nested event
    // loop of the modal dialog, where activeModalWidget is that dialog. Each call arms one timer,
    // which serves one dialog.
    QTimer::singleShot(0, [action] {
        QWidget* dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        action(dialog);
    });
}

// Answers in place of the dialogs while installed: it records every message and caption list it is
// asked with and returns the same reply each time.
class ScriptedSeam final : public AskBoxAnswers {
public:
    explicit ScriptedSeam(qint16 reply) : m_reply(reply) {}
    qint16 answer(const QString& message, const QStringList& captions) override
    {
        messages.append(message);
        // this-> is needed because the parameter named captions hides the member.
        this->captions.append(captions);
        return m_reply;
    }
    QStringList messages;
    QList<QStringList> captions;

private:
    qint16 m_reply;
};

} // namespace

class AskBoxTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Theme::apply(); }

    void boxLayout()
    {
        QuestionDialog box;
        box.buttons[0]->setText(u"SI"_qs);
        box.buttons[1]->setText(u"NO"_qs);
        box.show();
        QVERIFY(QTest::qWaitForWindowActive(&box));

        QCOMPARE(box.windowTitle(), u"ATTENZIONE"_qs);
        // The fixed size and the child geometries below are compared exactly, so any change to the
        // dialog's layout must be made here too.
        QCOMPARE(box.size(), QSize(730, 207));
        // With no close box and no minimise or maximise buttons, the dialog can be left only
        // through its buttons, which boxPressed also checks.
        QVERIFY(!(box.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)));
        QCOMPARE(box.findChild<QLabel*>(u"lblVersion"_qs)->geometry(), QRect(80, 10, 638, 125));
        const QFontInfo font(box.messageLabel->font());
        QVERIFY2(font.family().contains(u"Bookman"_qs), qPrintable(font.family()));
        QVERIFY(font.bold() && font.italic());
        QCOMPARE(box.buttons[0]->palette().color(QPalette::Button), QColor(255, 192, 192));
        QCOMPARE(box.palette().color(QPalette::Window), QColor(192, 0, 0));
        // The four buttons are 134 pixels wide and start 168 pixels apart, so each gap is 34
        // pixels: 80 + 134 = 214, and the next button starts at 248.
        const int xs[] = {80, 248, 416, 584};
        for (int n = 1; n <= 4; ++n) {
            auto* cmd = box.findChild<QPushButton*>(u"Cmd%1"_qs.arg(n));
            QVERIFY(cmd);
            QCOMPARE(cmd->geometry(), QRect(xs[n - 1], 143, 134, 55));
        }
    }

    // Hidden buttons keep their places; the leftmost shown one has the focus; Tab runs left to
    // right over the shown ones.
    void buttonsShown_data()
    {
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QList<int>>("shown");
        QTest::newRow("SI NO") << QStringList{u"SI"_qs, u"NO"_qs, {}, {}} << QList<int>{1, 2};
        QTest::newRow("only the second") << QStringList{{}, u"Accesso"_qs, {}, {}} << QList<int>{2};
        QTest::newRow("one blank") << QStringList{u" "_qs, {}, {}, {}} << QList<int>{1};
        QTest::newRow("gap in the middle") << QStringList{u"A"_qs, {}, u"C"_qs, u"D"_qs} << QList<int>{1, 3, 4};
        QTest::newRow("all four") << QStringList{u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs} << QList<int>{1, 2, 3, 4};
    }
    void buttonsShown()
    {
        QFETCH(QStringList, captions);
        QFETCH(QList<int>, shown);
        QuestionDialog box;
        const std::array<QPushButton*, 4>& cmds = box.buttons;
        // Setting a caption is the only step before show(); an empty caption hides its button when
        // the dialog is shown.
        for (int i = 0; i < 4; ++i)
            cmds[i]->setText(captions[i]);
        box.show();
        QVERIFY(QTest::qWaitForWindowActive(&box));

        for (int n = 1; n <= 4; ++n) {
            QCOMPARE(cmds[n - 1]->isVisible(), shown.contains(n));
            // A hidden button keeps its place: in "gap in the middle", button 3 still sits at 80 +
            // 168 * 2 = 416 while button 2 is hidden.
            QCOMPARE(cmds[n - 1]->x(), 80 + 168 * (n - 1));
        }
        // Each shown button must hold the focus in turn before Tab moves it on, so the loop checks
        // both the start on the leftmost shown button and the order.
        for (int n : shown) {
            QCOMPARE(QApplication::focusWidget(), cmds[n - 1]);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        // After Tab on the last shown button, the focus wraps back to the first shown one.
        QCOMPARE(QApplication::focusWidget(), cmds[shown.first() - 1]);
        // Until a button is pressed, answer stays 0.
        QCOMPARE(box.answer, qint16(0));
    }

    // Only the buttons close the dialog, and each one answers its number.
    void boxPressed_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void boxPressed()
    {
        QFETCH(int, key);
        QuestionDialog box;
        box.buttons[1]->setText(u"ELIMINO RECORD"_qs);
        box.buttons[2]->setText(u"ANNULLA"_qs);
        box.show();
        QVERIFY(QTest::qWaitForWindowActive(&box));

        // Escape is ignored and a plain close() is refused, so neither of them can hide the dialog
        // without an answer.
        QTest::keyClick(&box, Qt::Key_Escape);
        QVERIFY(!box.close());
        QVERIFY(box.isVisible());
        // The focus is on buttons[1], the leftmost shown button, and it answers 2, so the answer
        // is the button's index plus one.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QVERIFY(!box.isVisible());
        QCOMPARE(box.answer, qint16(2));

        // Showing the dialog again resets answer to 0, so a second use of the same dialog cannot
        // report the previous press.
        box.show();
        QCOMPARE(box.answer, qint16(0));
        QTest::mouseClick(box.buttons[2], Qt::LeftButton);
        QCOMPARE(box.answer, qint16(3));
    }

    void alertLayout()
    {
        // The alert has a single OK button and no caption arguments; Escape leaves it open and
        // Return on OK closes it.
        AlertDialog alert;
        alert.show();
        QVERIFY(QTest::qWaitForWindowActive(&alert));

        QCOMPARE(alert.size(), QSize(435, 233));
        QVERIFY(alert.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(alert.windowType(), Qt::Tool);
        QCOMPARE(alert.findChild<QLabel*>(u"Label1"_qs)->geometry(), QRect(97, 15, 314, 149));
        QCOMPARE(alert.findChild<QLabel*>(u"C"_qs)->geometry(), QRect(12, 13, 69, 67));
        auto* ok = alert.findChild<QPushButton*>(u"Command4"_qs);
        QCOMPARE(ok->geometry(), QRect(361, 182, 54, 33));
        QCOMPARE(ok->text(), u"OK"_qs);

        QTest::keyClick(&alert, Qt::Key_Escape);
        QVERIFY(alert.isVisible());
        QCOMPARE(QApplication::focusWidget(), ok);
        QTest::keyClick(ok, Qt::Key_Return);
        QVERIFY(!alert.isVisible());
    }

    // Button faces are flat in the window's colour, not lightened into a gradient by the style;
    // the alert's message is light yellow on its red background.
    void look_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QColor>("face");
        QTest::newRow("main window") << u"FormMenu"_qs << QColor(255, 128, 128);
        QTest::newRow("login") << u"frmLogin1"_qs << QColor(255, 128, 128);
        QTest::newRow("question") << u"Box"_qs << QColor(255, 192, 192);
        QTest::newRow("alert") << u"ALERT"_qs << QColor(255, 192, 192);
        QTest::newRow("company header") << u"Intest"_qs << QColor(255, 192, 192);
    }
    void look()
    {
        QFETCH(QString, window);
        QFETCH(QColor, face);
        // The unique_ptr owns the top-level window of each row and deletes it at the end of the
        // row; button points to a child of that window.
        std::unique_ptr<QWidget> shown;
        QPushButton* button = nullptr;
        if (window == u"FormMenu"_qs) {
            // The main and login windows are only built with default settings here; nothing is
            // loaded or logged in.
            auto* menu = new MainWindow(AppSettings{});
            shown.reset(menu);
            button = menu->clientsButton;
        } else if (window == u"frmLogin1"_qs) {
            auto* login = new LoginWindow(AppSettings{});
            shown.reset(login);
            button = login->okButton;
        } else if (window == u"Box"_qs) {
            auto* box = new QuestionDialog;
            shown.reset(box);
            box->buttons[0]->setText(u"SI"_qs);
            box->buttons[1]->setText(u"NO"_qs);
            button = box->buttons[1];
        } else if (window == u"ALERT"_qs) {
            auto* alert = new AlertDialog;
            shown.reset(alert);
            alert->messageLabel->setText(u"SALVATO"_qs);
            button = alert->okButton;
        } else {
            auto* header = new CompanyHeaderForm;
            shown.reset(header);
            button = header->closeButton;
        }
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown.get()));

        // For the alert, every pixel of the message label is checked: at least one must be the
        // light yellow, and none may be pure red.
        if (auto* alert = qobject_cast<AlertDialog*>(shown.get())) {
            const QImage message = alert->grab(alert->messageLabel->geometry()).toImage();
            bool yellow = false;
            for (int y = 0; y < message.height(); ++y)
                for (int x = 0; x < message.width(); ++x) {
                    const QColor pixel = message.pixel(x, y);
                    yellow = yellow || pixel == QColor(255, 255, 192);
                    QVERIFY2(pixel != QColor(255, 0, 0), "red text on the red background");
                }
            QVERIFY(yellow);
        }
        // Inside the edge, clear of the caption and of the focus line.
        const QImage pixels = button->grab().toImage();
        const int w = pixels.width(), h = pixels.height();
        // For a 134 x 55 button the points are (2, 2), (131, 52), (2, 27) and (67, 2): corners and
        // edge midpoints, two pixels in.
        for (QPoint at : {QPoint(2, 2), QPoint(w - 3, h - 3), QPoint(2, h / 2), QPoint(w / 2, 2)})
            QCOMPARE(QColor(pixels.pixel(at)), face);
    }

    // The real dialogs, shown modally by AskBox and answered from inside their loop.
    void askBoxQuestion_data()
    {
        QTest::addColumn<QVariant>("message");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("answer");
        // Each row gives the message passed, the captions, the text the label must show, and the
        // number that Return on the focused button must return.
        QTest::newRow("yes/no, Enter") << QVariant(u"  Confermi?  "_qs) << QStringList{u"SI"_qs, u"NO"_qs, {}, {}}
                                       << u"Confermi?"_qs << 1;
        // A null message shows an empty label; with only the second caption given, the leftmost
        // shown button is number 2.
        QTest::newRow("Null message, failed login")
            << QVariant() << QStringList{{}, u"Accesso"_qs, {}, {}} << QString() << 2;
        QTest::newRow("carriage return breaks the line")
            << QVariant(u"riga uno\rriga due"_qs) << QStringList{u"SI"_qs, u"NO"_qs, {}, {}} << u"riga uno\nriga due"_qs
            << 1;
    }
    void askBoxQuestion()
    {
        QFETCH(QVariant, message);
        QFETCH(QStringList, captions);
        QFETCH(QString, shown);
        QFETCH(int, answer);
        QString label;
        onModalDialog([&label](QWidget* dialog) {
            auto* box = qobject_cast<QuestionDialog*>(dialog);
            QVERIFY(box);
            // The label text is read inside the modal loop, while the dialog still exists and
            // holds what AskBox put into it.
            label = box->messageLabel->text();
            QTest::keyClick(box->focusWidget(), Qt::Key_Return);
        });
        // AskBox trims the message and turns each carriage return into a line feed before showing
        // it.
        QCOMPARE(AskBox(message, captions[0], captions[1], captions[2], captions[3]), qint16(answer));
        QCOMPARE(label, shown);
    }

    void askBoxAlert()
    {
        QString label;
        onModalDialog([&label](QWidget* dialog) {
            auto* alert = qobject_cast<AlertDialog*>(dialog);
            QVERIFY(alert);
            label = alert->messageLabel->text();
            QTest::mouseClick(alert->okButton, Qt::LeftButton);
        });
        // With all four captions empty, AskBox shows the alert instead of the question, and
        // pressing OK returns 1; the message is trimmed here too.
        QCOMPARE(AskBox(u" Salvato "_qs, {}, {}, {}, {}), qint16(1));
        QCOMPARE(label, u"Salvato"_qs);
    }

    // One title for every message box, whatever the captions: the alert's shows only where the
    // desktop lists its windows.
    void oneTitle_data()
    {
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("alert") << QStringList{{}, {}, {}, {}};
        QTest::newRow("yes/no") << QStringList{u"SI"_qs, u"NO"_qs, {}, {}};
        QTest::newRow("failed login") << QStringList{{}, u"Accesso"_qs, {}, {}};
    }
    void oneTitle()
    {
        QFETCH(QStringList, captions);
        QString title;
        onModalDialog([&title](QWidget* dialog) {
            title = dialog->windowTitle();
            // accept() closes the dialog without pressing a button; only the title matters here,
            // so AskBox's return value is not checked.
            qobject_cast<QDialog*>(dialog)->accept();
        });
        AskBox(u"Messaggio"_qs, captions[0], captions[1], captions[2], captions[3]);
        QCOMPARE(title, u"ATTENZIONE"_qs);
    }

    // A long message shows whole: in a smaller size first, then in a taller dialog whose
    // buttons stay below the text and inside the dialog.
    void longMessageShowsWhole_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("captions");
        // Thirty lines joined by carriage returns, which AskBox turns into line breaks.
        const QString thirtyLines = QStringList(30, u"Riga di un messaggio lungo"_qs).join(u'\r');
        QTest::newRow("alert, refused save")
            << RowMergedMessage({u"PREZZO"_qs, u"KM"_qs, u"COLORE"_qs, u"NOTE"_qs}) << QStringList{{}, {}, {}, {}};
        QTest::newRow("alert, 30 lines") << thirtyLines << QStringList{{}, {}, {}, {}};
        QTest::newRow("question, 30 lines") << thirtyLines << QStringList{u"SI"_qs, u"NO"_qs, {}, {}};
    }
    void longMessageShowsWhole()
    {
        QFETCH(QString, message);
        QFETCH(QStringList, captions);
        bool whole = false;
        bool buttonsBelow = false;
        onModalDialog([&](QWidget* dialog) {
            // The alert's message label is Label1 and the question's is lblVersion; whichever the
            // dialog has is checked.
            auto* label = dialog->findChild<QLabel*>(u"Label1"_qs);
            if (!label)
                label = dialog->findChild<QLabel*>(u"lblVersion"_qs);
            QVERIFY(label);
            whole = Controls::showsWhole(label);
            buttonsBelow = true;
            // Every visible button must start at or below the bottom of the label and lie wholly
            // inside the dialog, so a grown text cannot push the buttons out of sight.
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->isVisible())
                    buttonsBelow = buttonsBelow && button->y() >= label->geometry().bottom() &&
                                   dialog->rect().contains(button->geometry());
            qobject_cast<QDialog*>(dialog)->accept();
        });
        AskBox(message, captions[0], captions[1], captions[2], captions[3]);
        QVERIFY(whole);
        QVERIFY(buttonsBelow);
    }

    // A document no PDF viewer could show: the alert names the file and says why, in full
    // inside its box; it is told once.
    void unshownDocument()
    {
        const QString file = u"/home/mario/.local/share/veltris/archivio/~1A2B3C4.pdf"_qs;
        // The name of the document that could not be shown is left in the printing state for
        // TellUnshownDocument to report.
        Printing().unshown = file;
        QString label;
        bool whole = false;
        onModalDialog([&](QWidget* dialog) {
            auto* alert = qobject_cast<AlertDialog*>(dialog);
            QVERIFY(alert);
            label = alert->messageLabel->text();
            // The text wrapped to the label's width must fit in the label's height, so no part of
            // the reason or of the file name is cut off.
            whole = alert->messageLabel->heightForWidth(alert->messageLabel->width()) <= alert->messageLabel->height();
            QTest::mouseClick(alert->okButton, Qt::LeftButton);
        });
        TellUnshownDocument();
        QVERIFY2(label.contains(u"NESSUN VISUALIZZATORE PDF TROVATO"_qs), qPrintable(label));
        QVERIFY2(label.contains(file), qPrintable(label));
        QVERIFY(whole);

        // A second call, made with the scripted answers installed, must ask nothing: the first
        // call has already used up the pending document name.
        ScriptedSeam seam(1);
        Seam<AskBoxAnswers>::install(&seam);
        TellUnshownDocument();
        Seam<AskBoxAnswers>::install(nullptr);
        QVERIFY(seam.messages.isEmpty());
    }

    void seamAnswersInstead()
    {
        ScriptedSeam seam(2);
        Seam<AskBoxAnswers>::install(&seam);
        const qint16 question = AskBox(u" Elimino? "_qs, u"SI"_qs, u"NO"_qs, {}, {});
        // The alert returns 1 even though the scripted reply is 2; the question takes the reply.
        const qint16 alert = AskBox(QVariant(), {}, {}, {}, {});
        Seam<AskBoxAnswers>::install(nullptr);

        QCOMPARE(question, qint16(2));
        QCOMPARE(alert, qint16(1));
        // Both calls reach the scripted answers: messages arrive trimmed, and a null QVariant
        // arrives as a null QString.
        QCOMPARE(seam.messages, QStringList({u"Elimino?"_qs, QString()}));
        // The captions arrive as a list of four entries, with empty strings for the unused ones.
        QCOMPARE(seam.captions.first(), QStringList({u"SI"_qs, u"NO"_qs, QString(), QString()}));
    }
};

QTEST_MAIN(AskBoxTest)
#include "tst_askbox.moc"
