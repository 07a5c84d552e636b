/*
 * Checks the values that the library-wide settings have at the start, which holds only while no
 * earlier code in the same process has changed these static settings.
 */
#include <gtest/gtest.h>

#include "config/configuration.h"
#include "config/typed_converters.h"
#include "user_locale.h"

namespace Ini {
namespace {

class LibrarySettingsLocalized : public TestSupport::LocalizedTest {};

// The defaults must not depend on the machine's regional settings.
TEST_F(LibrarySettingsLocalized, DefaultsInAFreshProcess) {
  // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(Configuration::CommentChars(), (std::vector<char16_t>{u'#', u';'}));
  EXPECT_EQ(Configuration::OutputCommentChar(), u'#');
  EXPECT_EQ(Configuration::ArraySeparator(), u',');
  EXPECT_FALSE(Configuration::WriteRawValues());
  EXPECT_FALSE(Configuration::SkipInlineComments());
  EXPECT_FALSE(Configuration::SkipPreComments());
  EXPECT_FALSE(Configuration::SpacesAroundEquals());
  EXPECT_EQ(Configuration::FormatCulture().NumberFormat.DecimalSeparator, u".");
  EXPECT_EQ(Configuration::FormatCulture().NumberFormat.GroupSeparator, u",");
}

}  // namespace
}  // namespace Ini
