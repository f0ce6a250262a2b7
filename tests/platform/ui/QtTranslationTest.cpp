#include "platform/translation/Translate.h"
#include "platform/ui/QtTranslation.h"

#include <QCoreApplication>
#include <QTranslator>
#include <gtest/gtest.h>

#include <string_view>

namespace {

// Knows one text of mailsend's, in French.
class French : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        return std::string_view(context) == "mailsend" && std::string_view(source) == "standard input"
                   ? QStringLiteral("entrée standard")
                   : QString();
    }
};

TEST(QtTranslation, ServesThePlatformsTextsWithTheWindowsTranslators)
{
    French french;
    ASSERT_TRUE(QCoreApplication::installTranslator(&french));
    EXPECT_EQ(platform::translation::Translate("mailsend", "standard input"), "standard input");
    platform::ui::UseQtTranslation();
    EXPECT_EQ(platform::translation::Translate("mailsend", "standard input"), "entr\xC3\xA9" "e standard");
    // A text the translators do not know stays as written.
    EXPECT_EQ(platform::translation::Translate("mailsend", "kB"), "kB");
    QCoreApplication::removeTranslator(&french);
    platform::translation::UseTranslator(nullptr);
}

} // namespace
