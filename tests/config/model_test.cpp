/*
 * Checks how configurations, sections and settings behave together: a Configuration lists
 * Sections, a Section lists Settings, and both hold their elements through shared pointers. Lookup
 * ignores case and gives the first match, and the get-or-create calls use that same match before
 * they append. Add refuses null and an object already in the list, though not an equal name, and
 * one element may stand in several lists. An append or a move ends enumerations already begun, so
 * the order of taking an iterator and changing the list matters in those tests. Names reads a list
 * back through a new enumeration.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "config/errors.h"
#include "config/section.h"
#include "config/setting.h"
#include "platform/utf.h"

namespace Ini {
namespace {

template <class Range>
std::vector<std::u16string> Names(const Range& range) {
  std::vector<std::u16string> names;
  for (const auto& element : range) names.push_back(element->Name());
  return names;
}

struct NameCase {
  const char* name;
  std::u16string stored;
  std::optional<std::u16string> sought;
  bool matches;
};

class NameMatchingLocalized : public testing::TestWithParam<NameCase> {};

// The same rule serves both lookups; check it through FindSection and
// FindSetting so that neither loses it. No locale takes part: the suite runs
// again under German and Finnish locales.
TEST_P(NameMatchingLocalized, FindSectionAndFindSettingAgree) {
  const NameCase& c = GetParam();
  Configuration config;
  auto section = std::make_shared<Section>(c.stored);
  config.Add(section);
  auto setting = std::make_shared<Setting>(c.stored, u"v");
  section->Add(setting);
  std::optional<std::u16string_view> sought;
  if (c.sought) sought = *c.sought;

  // Compares pointers, so the object found must be the very one added, not one with an equal name.
  EXPECT_EQ(config.FindSection(sought), c.matches ? section : nullptr);
  EXPECT_EQ(section->FindSetting(sought), c.matches ? setting : nullptr);
}

// Matching maps one UTF-16 unit to one unit, so the sharp s does not equal "SS", whereas y with
// diaeresis (U+00FF) meets its capital U+0178 beyond Latin-1. The Deseret pair is D801 DC00
// against D801 DC28: the second units differ and have no case mapping. The last argument names
// each case from its first field, which must therefore be unique and hold just letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, NameMatchingLocalized,
                         testing::Values(NameCase{"exact", u"Settings", u"Settings", true},
                                         NameCase{"lower", u"Settings", u"settings", true},
                                         NameCase{"upper", u"Settings", u"SETTINGS", true},
                                         NameCase{"trailing_blank", u"Settings", u"Settings ", false},
                                         NameCase{"shorter", u"Settings", u"Setting", false},
                                         NameCase{"sharp_s_against_ss", u"Stra\u00DFe", u"STRASSE", false},
                                         NameCase{"sharp_s_against_itself", u"stra\u00DFe", u"STRA\u00DFE", true},
                                         NameCase{"sharp_s_against_capital_sharp_s", u"\u00DF", u"\u1E9E", false},
                                         NameCase{"accented_capital", u"caf\u00E9", u"CAF\u00C9", true},
                                         NameCase{"umlaut_capital", u"\u00C4rger", u"\u00E4RGER", true},
                                         NameCase{"y_diaeresis_capital_outside_latin1", u"\u00FF", u"\u0178", true},
                                         NameCase{"greek_final_sigma", u"\u03A3", u"\u03C2", true},
                                         NameCase{"cyrillic", u"\u0418\u043C\u044F", u"\u0438\u041C\u042F", true},
                                         NameCase{"accent_is_not_ignored", u"cafe", u"CAF\u00C9", false},
                                         // Supplementary letters are compared unit by unit, so their case does
                                         // not fold.
                                         NameCase{"deseret_pair_units_unmapped", u"\U00010400", u"\U00010428", false},
                                         NameCase{"empty_sought", u"a", u"", false},
                                         NameCase{"none_sought", u"a", std::nullopt, false}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Lookup, FirstMatchWins) {
  Configuration config;
  auto upper = std::make_shared<Section>(u"A");
  auto lower = std::make_shared<Section>(u"a");
  config.Add(upper);
  config.Add(lower);
  EXPECT_EQ(config.FindSection(u"A"), upper);
  // An exact match further down does not win over an earlier one that differs in case.
  EXPECT_EQ(config.FindSection(u"a"), upper);
  EXPECT_EQ(config.GetOrCreateSection(u"a"), upper);
  EXPECT_EQ(Names(config), (std::vector<std::u16string>{u"A", u"a"}));

  auto first = std::make_shared<Setting>(u"k", u"1");
  auto second = std::make_shared<Setting>(u"K", u"2");
  upper->Add(first);
  upper->Add(second);
  EXPECT_EQ(upper->FindSetting(u"K"), first);
  EXPECT_EQ(upper->GetOrCreateSetting(u"K"), first);
}

TEST(Lookup, GetOrCreateSectionRefusesNoneAndEmptyNamesAndAppendsNothing) {
  Configuration config;
  for (std::optional<std::u16string_view> name :
       {std::optional<std::u16string_view>(u""), std::optional<std::u16string_view>()}) {
    try {
      config.GetOrCreateSection(name);
      // Reached when nothing was thrown; an exception of another type would pass the handler and
      // fail the test as well.
      ADD_FAILURE() << "no error";
    } catch (const MissingArgumentException& e) {
      EXPECT_EQ(e.ParamName(), u"name");
    }
  }
  // A refused name must leave the list as it was, with no half-made section in it.
  EXPECT_EQ(config.begin(), config.end());
}

TEST(Lookup, GetOrCreateSettingAppendsOneEmptySettingAndFindsItAfterwards) {
  Section section(u"Settings");
  section.Add(std::make_shared<Setting>(u"Other", u"x"));

  auto created = section.GetOrCreateSetting(u"Name");
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->Name(), u"Name");
  EXPECT_EQ(created->ValueText(), u"");
  EXPECT_EQ(created->StringValue(), u"");
  // Empty text reports -1, not an array size of 0.
  EXPECT_EQ(created->ArraySize(), -1);
  EXPECT_EQ(Names(section), (std::vector<std::u16string>{u"Other", u"Name"}));

  // Lookups in other cases return the same object, and the name keeps the spelling it was created
  // with.
  EXPECT_EQ(section.GetOrCreateSetting(u"NAME"), created);
  EXPECT_EQ(section.GetOrCreateSetting(u"name"), created);
  EXPECT_EQ(Names(section), (std::vector<std::u16string>{u"Other", u"Name"}));

  try {
    section.GetOrCreateSetting(u"");
    ADD_FAILURE() << "no error";
  } catch (const MissingArgumentException& e) {
    EXPECT_EQ(e.ParamName(), u"name");
  }
  EXPECT_EQ(std::distance(section.begin(), section.end()), 2);
}

TEST(Lookup, GetOrCreateSectionAppendsAnEmptySection) {
  Configuration config;
  auto created = config.GetOrCreateSection(u"Settings");
  EXPECT_EQ(created->Name(), u"Settings");
  EXPECT_EQ(created->begin(), created->end());
  EXPECT_EQ(config.GetOrCreateSection(u"SETTINGS"), created);
  EXPECT_EQ(Names(config), (std::vector<std::u16string>{u"Settings"}));
}

TEST(Construction, ElementsRefuseNoneAndEmptyNames) {
  for (const std::optional<std::u16string>& name :
       {std::optional<std::u16string>(u""), std::optional<std::u16string>()}) {
    try {
      // Refused in the constructor, before any list is involved; both element types report the
      // parameter as name.
      Section section(name);
      ADD_FAILURE() << "section made";
    } catch (const MissingArgumentException& e) {
      EXPECT_EQ(e.ParamName(), u"name");
    }
    try {
      Setting setting(name, u"v");
      ADD_FAILURE() << "setting made";
    } catch (const MissingArgumentException& e) {
      EXPECT_EQ(e.ParamName(), u"name");
    }
  }
}

TEST(Construction, NewElementsHaveNoCommentsAndKeepBlanksInNames) {
  Section section(u" a ");
  Setting setting(u"k", u"v");
  // Blanks at the ends belong to the name and are not trimmed, which fits the lookup rule that
  // "Settings " does not match "Settings".
  EXPECT_EQ(section.Name(), u" a ");
  EXPECT_FALSE(section.Comment().has_value());
  EXPECT_FALSE(section.PreComment().has_value());
  EXPECT_FALSE(setting.Comment().has_value());
  EXPECT_FALSE(setting.PreComment().has_value());
}

TEST(Add, RefusesNoneWithTheParameterName) {
  Configuration config;
  Section section(u"s");
  try {
    config.Add(nullptr);
    ADD_FAILURE() << "no error";
  } catch (const MissingArgumentException& e) {
    EXPECT_EQ(e.ParamName(), u"section");
  }
  try {
    section.Add(nullptr);
    ADD_FAILURE() << "no error";
  } catch (const MissingArgumentException& e) {
    EXPECT_EQ(e.ParamName(), u"setting");
  }
  EXPECT_EQ(config.begin(), config.end());
  EXPECT_EQ(section.begin(), section.end());
}

TEST(Add, RefusesTheSameObjectTwiceButNotAnEqualName) {
  Configuration config;
  auto section = std::make_shared<Section>(u"s");
  config.Add(section);
  try {
    config.Add(section);
    ADD_FAILURE() << "no error";
  } catch (const MissingArgumentException&) {
    // This handler stands first because a handler for a base class placed before it would take the
    // exception and hide the wrong kind.
    ADD_FAILURE() << "wrong kind";
  } catch (const ArgumentException& e) {
    EXPECT_EQ(e.Message(), u"The specified section already exists in the configuration.");
  }
  // Refusal goes by object identity: a second section object with the same name is taken, giving s
  // twice.
  config.Add(std::make_shared<Section>(u"s"));
  EXPECT_EQ(Names(config), (std::vector<std::u16string>{u"s", u"s"}));

  auto setting = std::make_shared<Setting>(u"k", u"v");
  section->Add(setting);
  try {
    section->Add(setting);
    ADD_FAILURE() << "no error";
  } catch (const ArgumentException& e) {
    EXPECT_EQ(e.Message(), u"The specified setting already exists in the section.");
  }
  section->Add(std::make_shared<Setting>(u"k", u"v"));
  EXPECT_EQ(Names(*section), (std::vector<std::u16string>{u"k", u"k"}));
}

TEST(Add, OneElementMayStandInSeveralLists) {
  Configuration first;
  Configuration second;
  auto section = std::make_shared<Section>(u"shared");
  first.Add(section);
  second.Add(section);
  // Both configurations share the one section object, so a setting added to it directly is seen
  // through either.
  section->GetOrCreateSetting(u"k")->SetValue(u"changed");
  EXPECT_EQ(second.FindSection(u"shared")->FindSetting(u"k")->StringValue(), u"changed");
  // Held by another list, it is still refused a second time in this one.
  EXPECT_THROW(second.Add(section), ArgumentException);
}

TEST(Add, AnElementInHundredsOfListsIsStillRefusedTwiceInOne) {
  // More lists than the element's small list count can tell apart.
  auto setting = std::make_shared<Setting>(u"k", u"v");
  std::vector<std::unique_ptr<Section>> sections;
  for (int i = 0; i < 300; ++i) {
    sections.push_back(std::make_unique<Section>(u"s"));
    sections.back()->Add(setting);
  }
  // Destroys 299 of the 300 sections. The setting is still in the remaining one, which must know
  // it even after so many removals.
  sections.resize(1);
  EXPECT_THROW(sections[0]->Add(setting), ArgumentException);
  sections.clear();
  // The setting now stands in no list, so the first Add must succeed and the second must fail
  // again.
  Section fresh(u"fresh");
  fresh.Add(setting);
  EXPECT_THROW(fresh.Add(setting), ArgumentException);
}

TEST(Add, AnElementWhoseListIsGoneCanBeAddedOnceMore) {
  auto setting = std::make_shared<Setting>(u"k", u"v");
  {
    Section gone(u"gone");
    gone.Add(setting);
  }
  Section kept(u"kept");
  // The destroyed section must not count any more, or this first Add would be refused.
  kept.Add(setting);
  EXPECT_THROW(kept.Add(setting), ArgumentException);
  Configuration moved;
  moved.Add(std::make_shared<Section>(u"s"));
  Configuration target = std::move(moved);
  auto again = target.FindSection(u"s");
  // The move brings the section's membership along: Add was not called on target for it, yet
  // target refuses the section.
  EXPECT_THROW(target.Add(again), ArgumentException);
}

TEST(Enumeration, AnAppendEndsARunningEnumerationOfSettings) {
  Section section(u"s");
  section.Add(std::make_shared<Setting>(u"a", u"1"));
  section.Add(std::make_shared<Setting>(u"b", u"2"));

  std::vector<std::u16string> seen;
  EXPECT_THROW(
      {
        for (const auto& setting : section) {
          // Reads the name before appending, so "a" is recorded, and the error comes with the
          // loop's next step. One append has happened by then, which is why a single "c" follows
          // below.
          seen.push_back(setting->Name());
          section.Add(std::make_shared<Setting>(u"c", u"3"));
        }
      },
      InvalidOperationException);
  EXPECT_EQ(seen, (std::vector<std::u16string>{u"a"}));
  // A new enumeration sees the appended setting last.
  EXPECT_EQ(Names(section), (std::vector<std::u16string>{u"a", u"b", u"c"}));
}

TEST(Enumeration, EveryKindOfAppendCountsAndEvenTheFirstStepFails) {
  Section section(u"s");
  section.Add(std::make_shared<Setting>(u"a", u"1"));
  auto range = section.GetEnumerator();
  auto it = range.begin();
  section.GetOrCreateSetting(u"new");  // appends directly, without Add
  // The iterator still stands on a, which is in the list, yet reading it fails too, not just
  // moving on.
  EXPECT_THROW(*it, InvalidOperationException);
  EXPECT_THROW(++it, InvalidOperationException);

  Configuration config;
  config.Add(std::make_shared<Section>(u"x"));
  auto sections = config.begin();
  config.GetOrCreateSection(u"y");
  EXPECT_THROW(++sections, InvalidOperationException);
  EXPECT_EQ(Names(config), (std::vector<std::u16string>{u"x", u"y"}));
}

// Begins an enumeration of the list, runs change, and expects every next
// step to fail, the end test included, without reading any element.
template <class List, class Change>
void ExpectNextStepFails(const List& list, Change change) {
  // The enumeration is begun before change runs; begun afterwards, it would take the changed list
  // as its starting state and nothing would fail.
  const auto range = list.GetEnumerator();
  auto it = range.begin();
  change();
  // The end test has to throw as well, since a range-for over an empty list makes no other step.
  EXPECT_THROW((void)(it == range.end()), InvalidOperationException);
  EXPECT_THROW(*it, InvalidOperationException);
  EXPECT_THROW(++it, InvalidOperationException);
}

Configuration ThreeSections() {
  Configuration c;
  for (const char16_t* name : {u"o1", u"o2", u"o3"}) c.Add(std::make_shared<Section>(name));
  return c;
}

// Each row changes a list after an enumeration of it began: an append to an
// empty list, or a move of a configuration away from it or onto it (the
// enumeration must not read the emptied or replaced elements). Sections
// cannot be moved.
TEST(Enumeration, AChangedOrMovedListFailsTheNextStep) {
  // The lambdas capture nothing and so convert to plain function pointers; each row builds its own
  // lists and shares nothing with the others.
  const struct Case {
    const char* Name;
    void (*Run)();
  } cases[] = {
      {"empty_section_get_or_create",
       [] {
         Section s(u"s");
         ExpectNextStepFails(s, [&] { s.GetOrCreateSetting(u"new"); });
       }},
      {"empty_section_add",
       [] {
         Section s(u"s");
         ExpectNextStepFails(s, [&] { s.Add(std::make_shared<Setting>(u"n", u"")); });
       }},
      {"empty_configuration_get_or_create",
       [] {
         Configuration c;
         ExpectNextStepFails(c, [&] { c.GetOrCreateSection(u"new"); });
       }},
      {"empty_configuration_add",
       [] {
         Configuration c;
         ExpectNextStepFails(c, [&] { c.Add(std::make_shared<Section>(u"n")); });
       }},
      {"move_constructed_from",
       [] {
         Configuration c = ThreeSections();
         // taken is destroyed when the lambda returns and releases the sections it took, so a step
         // that read an element first would touch a freed one.
         ExpectNextStepFails(c, [&] { Configuration taken(std::move(c)); });
       }},
      {"move_assigned_from",
       [] {
         Configuration c = ThreeSections(), other;
         // Here other outlives the enumeration and keeps the three sections alive, so the failure
         // must come from the move itself.
         ExpectNextStepFails(c, [&] { other = std::move(c); });
       }},
      {"move_assigned_onto",
       [] {
         Configuration c, other = ThreeSections();
         c.Add(std::make_shared<Section>(u"a"));
         ExpectNextStepFails(c, [&] { c = std::move(other); });
       }},
      {"empty_move_assigned_onto",
       [] {
         Configuration c, other = ThreeSections();
         // An empty list has no element to lose; the jump from 0 to 3 sections alone must be
         // noticed.
         ExpectNextStepFails(c, [&] { c = std::move(other); });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Run();
  }
}

// A range-for over an empty list that is appended to before its first step
// ends with the error too, not quietly.
TEST(Enumeration, AnAppendBeforeTheFirstStepOfAnEmptyListFails) {
  Section section(u"s");
  // The range remembers the state of the list at this call. The loop below calls begin after the
  // append, yet it still fails, where a loop over section itself would find one setting.
  const auto range = section.GetEnumerator();
  section.GetOrCreateSetting(u"late");
  EXPECT_THROW(
      {
        for (const auto& setting : range) (void)setting;
      },
      InvalidOperationException);
}

TEST(Enumeration, ARefusedAppendOrALookupChangesNothing) {
  Configuration config;
  auto section = std::make_shared<Section>(u"x");
  config.Add(section);
  auto it = config.begin();
  EXPECT_THROW(config.Add(section), ArgumentException);
  config.FindSection(u"nothing");
  // X matches the section x, so this call finds it and appends nothing; a miss would have ended
  // the enumeration.
  config.GetOrCreateSection(u"X");
  EXPECT_EQ(*it, section);
  EXPECT_NO_THROW(++it);
  EXPECT_EQ(it, config.end());
}

}  // namespace
}  // namespace Ini
