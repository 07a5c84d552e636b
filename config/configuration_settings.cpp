// The process-wide part of Configuration: the library settings and the
// converter map, made once on first use.
#include <memory>

#include "config/configuration.h"
#include "config/typed_converters.h"
#include "platform/hot_path.h"

namespace Ini {
namespace {

// The settings that the reader consults. The culture and the converters,
// which take far longer to make and which a read never needs, are made on
// their own first use (ConverterSettings below); both never change, so when
// they are made cannot be seen.
struct LibrarySettings {
  std::vector<char16_t> CommentChars{u'#', u';'};
  char16_t OutputCommentChar = u'#';
  char16_t ArraySeparator = u',';
  bool WriteRawValues = false;
  bool SkipInlineComments = false;
  bool SkipPreComments = false;
  bool SpacesAroundEquals = false;
};

struct ConverterSettings {
  Culture FormatCulture = Culture::Invariant();
  FallbackStringConverter Fallback;
  std::vector<std::unique_ptr<ITypeStringConverter>> Owned;
  std::vector<Configuration::ConverterEntry> Map;
  // Map entries by kind, for a lookup without a search.
  std::array<const Configuration::ConverterEntry*, 16> ByKind{};

  template <class C>
  void Add(Type key) {
    // Owned keeps the converter alive while Map holds a plain pointer to it. The object sits on
    // the heap, so Owned can regrow without moving it.
    Owned.push_back(std::make_unique<C>());
    Map.push_back({key, Owned.back().get()});
  }

  ConverterSettings() {
    Add<BoolStringConverter>(Types::Boolean());
    Add<ByteStringConverter>(Types::Byte());
    Add<CharStringConverter>(Types::Char());
    Add<DateTimeStringConverter>(Types::DateTime());
    Add<DecimalStringConverter>(Types::Decimal());
    Add<DoubleStringConverter>(Types::Double());
    Add<EnumStringConverter>(Types::AnyEnumeration());
    Add<Int16StringConverter>(Types::Int16());
    Add<Int32StringConverter>(Types::Int32());
    Add<Int64StringConverter>(Types::Int64());
    Add<SByteStringConverter>(Types::SByte());
    Add<SingleStringConverter>(Types::Single());
    Add<StringStringConverter>(Types::String());
    Add<UInt16StringConverter>(Types::UInt16());
    Add<UInt32StringConverter>(Types::UInt32());
    Add<UInt64StringConverter>(Types::UInt64());
    for (const Configuration::ConverterEntry& e : Map) ByKind[static_cast<size_t>(e.Key->Kind())] = &e;
  }
};

// ByKind has slots 0 to 15 and the constructor indexes it without a range check, so a kind
// registered there must have a number of at most 15.
static_assert(static_cast<size_t>(TypeKind::UInt64) == 15, "the map's kinds come first");

// Function-local static: made exactly once, other threads wait for it.
QUORVIK_HOT_PATH LibrarySettings& Settings() {
  static LibrarySettings settings;
  return settings;
}

// Made while the program starts, so that a program's first read, the one
// that usually matters, does not build them.
[[maybe_unused]] const LibrarySettings& kMadeAtStart = Settings();

ConverterSettings& Converters() {
  static ConverterSettings converters;
  return converters;
}

}  // namespace

const Culture& Configuration::FormatCulture() { return Converters().FormatCulture; }
QUORVIK_HOT_PATH std::vector<char16_t>& Configuration::CommentChars() { return Settings().CommentChars; }
char16_t& Configuration::OutputCommentChar() { return Settings().OutputCommentChar; }
QUORVIK_HOT_PATH char16_t& Configuration::ArraySeparator() { return Settings().ArraySeparator; }
bool& Configuration::WriteRawValues() { return Settings().WriteRawValues; }
QUORVIK_HOT_PATH bool& Configuration::SkipInlineComments() { return Settings().SkipInlineComments; }
QUORVIK_HOT_PATH bool& Configuration::SkipPreComments() { return Settings().SkipPreComments; }
bool& Configuration::SpacesAroundEquals() { return Settings().SpacesAroundEquals; }

const std::vector<Configuration::ConverterEntry>& Configuration::ConvertersByType() { return Converters().Map; }

const ITypeStringConverter& Configuration::FallbackConverter() { return Converters().Fallback; }

const ITypeStringConverter& Configuration::FindTypeStringConverter(Type type) {
  ConverterSettings& s = Converters();
  const Type key = type->IsEnum() ? Types::AnyEnumeration() : type;
  const size_t kind = static_cast<size_t>(key->Kind());
  // Only the very type of the entry matches, never another of its kind.
  if (kind < s.ByKind.size() && s.ByKind[kind] != nullptr && s.ByKind[kind]->Key == key)
    return *s.ByKind[kind]->Converter;
  return s.Fallback;
}

}  // namespace Ini
