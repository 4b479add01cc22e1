#pragma once

#include <QTranslator>

namespace lmx {

// Qt's own texts that its Russian translations of this Qt version lack (the file dialog's
// type column, moved to a new context in Qt 6), given by the program. Qt asks the translator
// installed last first; this one answers nothing else.
class QtTranslationGaps : public QTranslator
{
    Q_OBJECT
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText,
                      const char* disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override { return false; }
};

} // namespace lmx
