// What a log-on failure's notification shows: always valid UTF-8, a byte of
// another encoding and a control character as <HH> as everywhere else, and
// escaped for servers that read markup.

#include <gtest/gtest.h>

#include "platform/notify/DesktopNotifier.h"

using namespace vistrel;

namespace {

TEST(NotificationText, IsValidUtf8AndEscapedForMarkup) {
    const struct {
        std::string text;
        bool markup;
        std::string shown;
    } cases[] = {
        {"copy C:\\WINDOWS\\logo.sys: No space left", false, "copy C:\\WINDOWS\\logo.sys: No space left"},
        {"Z:\\home\\J\xc3\xb6rg\\Sonne", false, "Z:\\home\\J\xc3\xb6rg\\Sonne"},
        // Latin-1 bytes of a name, a truncated sequence and a stray continuation byte.
        {"Z:\\home\\J\xf6rg\\Sonne", false, "Z:\\home\\J<F6>rg\\Sonne"},
        {"cut \xe2\x82", false, "cut <E2><82>"},
        {"\x80 alone", false, "<80> alone"},
        {"Sun\x1b[2J\nnext", false, "Sun<1B>[2J<0A>next"},
        {"Z:\\<Sun> & \xff", true, "Z:\\&lt;Sun&gt; &amp; &lt;FF&gt;"},
    };
    for (const auto& c : cases) EXPECT_EQ(notificationText(c.text, c.markup), c.shown) << c.text;
}

}  // namespace
