#include "AppTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>
#include <algorithm>
#include <memory>

namespace vellomar {
namespace {

// Looks up each text in the core's catalogue, the form's under the form's
// name as context; nothing found lets Qt's own translations answer.
class CatalogueTranslator final : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override {
        Q_UNUSED(disambiguation)
        Q_UNUSED(n)
        if (!sourceText)
            return {};
        const std::string* translated = TranslationOf(context ? context : "", sourceText);
        return translated ? QStringFromUtf8(*translated) : QString();
    }

    bool isEmpty() const override { return LanguageInUse().empty(); }
};

} // namespace

void UseLanguageInQt() {
    static std::unique_ptr<CatalogueTranslator> ours;
    static std::unique_ptr<QTranslator> qts;
    if (ours)
        QCoreApplication::removeTranslator(ours.get());
    if (qts)
        QCoreApplication::removeTranslator(qts.get());
    ours.reset();
    qts.reset();

    const QString language = QStringFromUtf8(LanguageInUse());
    if (language.isEmpty()) {
        QLocale::setDefault(QLocale::system());
        return;
    }
    QLocale::setDefault(QLocale(language));
    // Qt's own texts (the boxes' buttons, the file dialogs, the help's
    // headings), from Debian's qt6-translations-l10n. The Windows program has
    // Qt linked in and its translations beside it, in translations\.
    QStringList folders{QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
#ifdef Q_OS_WIN
    folders.prepend(QCoreApplication::applicationDirPath() + QStringLiteral("/translations"));
#endif
    qts = std::make_unique<QTranslator>();
    const auto loaded = [&](const QString& folder) {
        return qts->load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"), folder);
    };
    if (std::any_of(folders.cbegin(), folders.cend(), loaded))
        QCoreApplication::installTranslator(qts.get());
    else
        qts.reset();
    // Installed last, so asked first.
    ours = std::make_unique<CatalogueTranslator>();
    QCoreApplication::installTranslator(ours.get());
}

} // namespace vellomar
