#pragma once

#include "gui/shell/AskBox.h"

#include <QList>
#include <QStringList>

#include <functional>

// Answers AskBox in place of its dialogs while it lives: records every call and answers with
// the queued replies, then with otherwise.
class RecordingSeam final : public AskBoxAnswers {
public:
    RecordingSeam() { Seam<AskBoxAnswers>::install(this); }
    ~RecordingSeam() override { Seam<AskBoxAnswers>::install(nullptr); }
    Q_DISABLE_COPY_MOVE(RecordingSeam)

    qint16 answer(const QString& message, const QStringList& captions) override
    {
        messages << message;
        this->captions << captions;
        if (onAsk)
            onAsk();
        return replies.isEmpty() ? otherwise : replies.takeFirst();
    }

    QStringList messages;
    QList<QStringList> captions;
    QList<qint16> replies;
    qint16 otherwise = 1;
    std::function<void()> onAsk;
};
