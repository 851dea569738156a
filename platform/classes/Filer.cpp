/*
 * Streams a component tree to and from a tagged binary form and rebuilds it. TPropertyList gathers
 * a class's declared properties as getter and setter functions. TWriter walks a root and its
 * children and writes each as class name, name, property values and end markers. TReader reads
 * that back, creating children through FindClass, setting properties by name, and keeping links to
 * other components as fixups until the whole tree exists. Properties of nested objects are
 * flattened to dotted names such as "Font.Size" and walked back on reading. A failed read deletes
 * what it created, keeps a given root, and reports the error as EReadError.
 */
#include "platform/classes/Filer.h"

#include "platform/classes/Collections.h"
#include "platform/rtl/AsciiText.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

namespace velvane {

namespace {

// Every stream begins with these four bytes; ReadRootComponent refuses a stream that does not.
constexpr char Signature[4] = {'T', 'P', 'F', '0'};

// Flags that may come before a component's class name.
constexpr std::uint8_t FlagsMark = 0xF0;
// When this bit is set in a flags byte, an integer child position follows it before the class
// name; ReadComponent reads that integer and discards it.
constexpr std::uint8_t ffChildPos = 0x02;

// True when every byte is below 0x80. Any UTF-8 text with a multibyte character fails this, so
// WriteString gives it the UTF-8 tag.
bool IsAscii(const String& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Writes the low `bytes` bytes of value, least significant first: 0x1234 with 2 bytes becomes
// 0x34, 0x12. A negative value cast to unsigned keeps only its low bytes, which ReadInteger
// sign-extends back.
void PutLittle(TStream& stream, std::uint64_t value, int bytes)
{
    std::uint8_t buffer[8];
    for (int i = 0; i < bytes; ++i) buffer[i] = static_cast<std::uint8_t>(value >> (8 * i));
    stream.WriteBuffer(buffer, bytes);
}

// Rebuilds a little-endian value by starting at the last, most significant byte and shifting each
// earlier byte in below it. The result is unsigned; ReadInteger does the sign extension.
std::uint64_t GetLittle(const std::uint8_t* buffer, int bytes)
{
    std::uint64_t value = 0;
    for (int i = bytes; i-- > 0;) value = value << 8 | buffer[i];
    return value;
}

} // namespace

// -------------------------------------------------------------- TPropertyList

TPropInfo& TPropertyList::Add(TPropInfo info)
{
    // Returns the stored entry so the caller can go on to fill its optional fields, such as
    // DefaultValue, IsStored, IdentMap or Min and Max.
    items_.push_back(std::move(info));
    return items_.back();
}

// Only this kind gets the writer's IdentMap lookup and the reader's Min and Max range check.
TPropInfo& TPropertyList::Integer(String name, std::function<std::int64_t()> get, std::function<void(std::int64_t)> set)
{
    TPropInfo info;
    info.Name = std::move(name);
    info.Kind = TPropKind::Integer;
    info.GetOrdinal = std::move(get);
    info.SetOrdinal = std::move(set);
    return Add(std::move(info));
}

TPropInfo& TPropertyList::Boolean(String name, std::function<bool()> get, std::function<void(bool)> set)
{
    TPropInfo info;
    info.Name = std::move(name);
    info.Kind = TPropKind::Boolean;
    // Booleans travel through the ordinal functions as 0 or 1. When read back, any nonzero value
    // counts as true.
    info.GetOrdinal = [get = std::move(get)] { return std::int64_t{get() ? 1 : 0}; };
    info.SetOrdinal = [set = std::move(set)](std::int64_t v) { set(v != 0); };
    return Add(std::move(info));
}

TPropInfo& TPropertyList::Text(String name, std::function<String()> get, std::function<void(const String&)> set)
{
    TPropInfo info;
    info.Name = std::move(name);
    info.Kind = TPropKind::String;
    info.GetString = std::move(get);
    info.SetString = std::move(set);
    return Add(std::move(info));
}

// The getter's int is an index into idents. The writer writes idents[value], and the reader turns
// a name back into its index, ignoring ASCII case.
TPropInfo& TPropertyList::Enum(String name, std::vector<String> idents, std::function<int()> get,
                               std::function<void(int)> set)
{
    TPropInfo info;
    info.Name = std::move(name);
    info.Kind = TPropKind::Enum;
    info.Idents = std::move(idents);
    info.GetOrdinal = [get = std::move(get)] { return std::int64_t{get()}; };
    info.SetOrdinal = [set = std::move(set)](std::int64_t v) { set(static_cast<int>(v)); };
    return Add(std::move(info));
}

// Bit i of the mask stands for idents[i]. The writer and the reader both handle only the first 32
// names.
TPropInfo& TPropertyList::Set(String name, std::vector<String> idents, std::function<std::uint32_t()> get,
                              std::function<void(std::uint32_t)> set)
{
    TPropInfo info;
    info.Name = std::move(name);
    info.Kind = TPropKind::Set;
    info.Idents = std::move(idents);
    info.GetOrdinal = [get = std::move(get)] { return std::int64_t{get()}; };
    info.SetOrdinal = [set = std::move(set)](std::int64_t v) { set(static_cast<std::uint32_t>(v)); };
    return Add(std::move(info));
}

// Has no setter. The writer descends into the returned object, using the property's name plus "."
// as a prefix. The reader reaches it only through dotted names.
TPropInfo& TPropertyList::Object(String name, std::function<TPersistent*()> get)
{
    TPropInfo info;
    info.Name = std::move(name);
    info.Kind = TPropKind::Object;
    info.GetObject = std::move(get);
    return Add(std::move(info));
}

TPropInfo& TPropertyList::Collection(String name, std::function<TCollection*()> get)
{
    TPropInfo info;
    info.Name = std::move(name);
    info.Kind = TPropKind::Collection;
    info.GetCollection = std::move(get);
    return Add(std::move(info));
}

TPropInfo& TPropertyList::Reference(String name, std::function<TComponent*()> get, std::function<void(TComponent*)> set)
{
    TPropInfo info;
    info.Name = std::move(name);
    info.Kind = TPropKind::Reference;
    info.GetReference = std::move(get);
    info.SetReference = std::move(set);
    return Add(std::move(info));
}

// Linear search that ignores ASCII case. The first match wins, so with duplicate names the entry
// added first is the one found.
const TPropInfo* TPropertyList::Find(const String& name) const
{
    for (const TPropInfo& info : items_)
        if (SameTextAscii(info.Name, name)) return &info;
    return nullptr;
}

// -------------------------------------------------------------------- TWriter

void TWriter::WriteRootComponent(TComponent* root)
{
    // root_ is what references are named relative to and what GetChildren is asked about.
    root_ = root;
    stream_.WriteBuffer(Signature, sizeof Signature);
    WriteComponent(root);
}

void TWriter::WriteComponent(TComponent* component)
{
    // When WriteComponent is called on its own, the first component written becomes the root.
    if (!root_) root_ = component;
    // A component record is: class name, name, properties, end marker, then child records, then a
    // second end marker.
    WriteStr(component->ClassName());
    WriteStr(component->Name());
    WriteProperties(component, String());
    WriteListEnd();
    component->GetChildren([this](TComponent* child) { WriteComponent(child); }, root_);
    WriteListEnd();
}

void TWriter::WriteProperties(TPersistent* instance, const String& prefix)
{
    // The list is built afresh from the instance each time, so what is written follows the
    // object's own declarations.
    TPropertyList list;
    instance->DeclareProperties(list);
    for (const TPropInfo& info : list.Items()) WriteProperty(instance, info, prefix);
    // prefix_ is swapped in only for DefineProperties, which writes through DefineProperty and
    // needs the dotted prefix. It is restored on every exit so an enclosing object's prefix is
    // never lost.
    const String saved = prefix_;
    prefix_ = prefix;
    try {
        instance->DefineProperties(*this);
    } catch (...) {
        prefix_ = saved;
        throw;
    }
    prefix_ = saved;
}

void TWriter::WriteProperty(TPersistent*, const TPropInfo& info, const String& prefix)
{
    // A property whose IsStored says no is left out entirely, so a reader leaves it as the
    // component was constructed.
    if (info.IsStored && !info.IsStored()) return;
    const String name = prefix + info.Name;
    switch (info.Kind) {
    case TPropKind::Integer:
    case TPropKind::Boolean:
    case TPropKind::Enum:
    case TPropKind::Set: {
        const std::int64_t value = info.GetOrdinal();
        // A value equal to its default is not written, so reading relies on the component already
        // holding that default.
        if (info.DefaultValue && *info.DefaultValue == value) return;
        WritePropName(name);
        String ident;
        // An integer that IdentMap can name is stored as that identifier; any other integer is
        // stored as a number.
        if (info.Kind == TPropKind::Integer && info.IdentMap && info.IdentMap->ToIdent(value, ident)) {
            WriteIdent(ident);
        } else if (info.Kind == TPropKind::Integer) {
            WriteInteger(value);
        } else if (info.Kind == TPropKind::Boolean) {
            WriteBoolean(value != 0);
        } else if (info.Kind == TPropKind::Enum) {
            if (value < 0 || value >= static_cast<std::int64_t>(info.Idents.size()))
                throw EWriteError("Property " + name + " has no name for value " + std::to_string(value));
            WriteIdent(info.Idents[static_cast<std::size_t>(value)]);
        } else {
            WriteValue(TValueType::vaSet);
            // For example, the value 5 with idents {A, B, C} writes the set tag, then "A", then
            // "C", then an empty string as terminator. Bits beyond the name count or beyond 32 are
            // dropped.
            for (std::size_t i = 0; i < info.Idents.size() && i < 32; ++i)
                if ((static_cast<std::uint64_t>(value) >> i) & 1) WriteStr(info.Idents[i]);
            WriteStr(String());
        }
        return;
    }
    case TPropKind::String: {
        const String value = info.GetString();
        // An empty string is not written, so the reader leaves such a field as it was.
        if (value.empty()) return;
        WritePropName(name);
        WriteString(value);
        return;
    }
    case TPropKind::Object:
        // No name is written for the object itself. Its own properties appear with a "Font."-style
        // prefix, and a null object writes nothing.
        if (TPersistent* object = info.GetObject()) WriteProperties(object, name + ".");
        return;
    case TPropKind::Collection: {
        TCollection* collection = info.GetCollection();
        if (!collection || collection->Count() == 0) return;
        WritePropName(name);
        WriteCollection(collection);
        return;
    }
    case TPropKind::Reference: {
        // An unnamed or unreachable target gives an empty name, so the property is not written at
        // all.
        const String target = ReferenceName(info.GetReference());
        if (target.empty()) return;
        WritePropName(name);
        WriteIdent(target);
        return;
    }
    }
}

// A null or unnamed component gives an empty name. The root and anything the root owns give the
// plain name. Anything else with a named owner gives "Owner.Name". ResolveFixups resolves only the
// root's name and plain names.
String TWriter::ReferenceName(TComponent* component) const
{
    if (!component || component->Name().empty()) return String();
    if (component == root_ || component->Owner() == root_) return component->Name();
    if (component->Owner() && !component->Owner()->Name().empty())
        return component->Owner()->Name() + "." + component->Name();
    return String();
}

void TWriter::DefineProperty(const String& name, const std::function<void(TReader&)>&,
                             const std::function<void(TWriter&)>& writeData, bool hasData)
{
    // Also skipped when no writer function is given, so a read-only definition never writes its
    // name without a value.
    if (!hasData || !writeData) return;
    WritePropName(prefix_ + name);
    writeData(*this);
}

void TWriter::DefineBinaryProperty(const String& name, const std::function<void(TStream&)>&,
                                   const std::function<void(TStream&)>& writeData, bool hasData)
{
    if (!hasData || !writeData) return;
    // The data is first collected into memory so that its size is known before the header is
    // written.
    TMemoryStream data;
    writeData(data);
    if (data.Size() > INT32_MAX) throw EWriteError("Property " + name + " is too large to store");
    WritePropName(prefix_ + name);
    WriteValue(TValueType::vaBinary);
    PutLittle(stream_, static_cast<std::uint64_t>(data.Size()), 4);
    stream_.WriteBuffer(data.Memory(), data.Size());
}

void TWriter::WriteInteger(std::int64_t value)
{
    // Uses the smallest width that holds the value. For example, -1 becomes vaInt8 FF, and 200
    // does not fit int8, so it becomes vaInt16 C8 00.
    if (value >= INT8_MIN && value <= INT8_MAX) {
        WriteValue(TValueType::vaInt8);
        PutLittle(stream_, static_cast<std::uint64_t>(value), 1);
    } else if (value >= INT16_MIN && value <= INT16_MAX) {
        WriteValue(TValueType::vaInt16);
        PutLittle(stream_, static_cast<std::uint64_t>(value), 2);
    } else if (value >= INT32_MIN && value <= INT32_MAX) {
        WriteValue(TValueType::vaInt32);
        PutLittle(stream_, static_cast<std::uint64_t>(value), 4);
    } else {
        WriteValue(TValueType::vaInt64);
        PutLittle(stream_, static_cast<std::uint64_t>(value), 8);
    }
}

void TWriter::WriteBoolean(bool value)
{
    WriteValue(value ? TValueType::vaTrue : TValueType::vaFalse);
}

void TWriter::WriteString(const String& value)
{
    // "abc" becomes vaString with a one-byte length of 3. 300 ASCII bytes become vaLString with a
    // four-byte length. Any non-ASCII text becomes vaUTF8String whatever its size.
    if (value.size() > INT32_MAX) throw EWriteError("Text too long to store");
    if (!IsAscii(value)) {
        WriteValue(TValueType::vaUTF8String);
        PutLittle(stream_, value.size(), 4);
    } else if (value.size() <= 255) {
        WriteValue(TValueType::vaString);
        PutLittle(stream_, value.size(), 1);
    } else {
        WriteValue(TValueType::vaLString);
        PutLittle(stream_, value.size(), 4);
    }
    stream_.WriteBuffer(value.data(), static_cast<std::int64_t>(value.size()));
}

void TWriter::WriteIdent(const String& ident)
{
    WriteValue(TValueType::vaIdent);
    WriteStr(ident);
}

void TWriter::WriteListBegin()
{
    WriteValue(TValueType::vaList);
}

void TWriter::WriteListEnd()
{
    WriteValue(TValueType::vaNull);
}

void TWriter::WriteCollection(TCollection* collection)
{
    WriteValue(TValueType::vaCollection);
    if (collection) {
        for (int i = 0; i < collection->Count(); ++i) {
            WriteListBegin();
            WriteProperties(collection->Items(i), String());
            WriteListEnd();
        }
    }
    WriteListEnd();
}

void TWriter::WriteValue(TValueType type)
{
    const auto byte = static_cast<std::uint8_t>(type);
    stream_.WriteBuffer(&byte, 1);
}

void TWriter::WriteStr(const String& text)
{
    // The short form has no tag and a single length byte, which is why names over 255 bytes are
    // refused. An empty text is written as a lone zero byte, which is what terminates a set.
    if (text.size() > 255) throw EWriteError("Name too long to store: " + text.substr(0, 40) + "...");
    PutLittle(stream_, text.size(), 1);
    stream_.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
}

void TWriter::WritePropName(const String& name)
{
    WriteStr(name);
}

// -------------------------------------------------------------------- TReader

// Counts how deep the reader is, so a hostile form cannot exhaust the stack.
class TReader::Nesting {
public:
    // When the limit is passed, the count is lowered before throwing. A constructor that throws
    // never runs its destructor, so otherwise the count would stay one too high.
    explicit Nesting(TReader& reader) : reader_(reader)
    {
        if (++reader_.depth_ > MaxDepth) {
            --reader_.depth_;
            Invalid("Stored form nests too deeply");
        }
    }
    ~Nesting() { --reader_.depth_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

private:
    TReader& reader_;
};

void TReader::Invalid(const String& what)
{
    // Every format error goes out as EReadError, which ReadRootComponent passes through unchanged.
    throw EReadError(what);
}

TComponent* TReader::ReadRootComponent(TComponent* root)
{
    char signature[sizeof Signature];
    // A stream shorter than the signature is reported as an invalid format.
    if (Remaining() < static_cast<std::int64_t>(sizeof Signature)) Invalid("Invalid stream format");
    stream_.ReadBuffer(signature, sizeof signature);
    if (std::memcmp(signature, Signature, sizeof Signature) != 0) Invalid("Invalid stream format");

    // The reader's state is reset, so one reader can read several roots in turn.
    root_ = root;
    parent_ = nullptr;
    owner_ = nullptr;
    loaded_.clear();
    fixups_.clear();
    TComponent* result = nullptr;
    try {
        result = ReadComponent(root);
    } catch (...) {
        // Undo: what this read made goes again, children (made later) first.
        for (std::size_t i = loaded_.size(); i-- > 0;) {
            TComponent* component = loaded_[i];
            // The root was supplied by the caller, so it is kept and only leaves the loading
            // state.
            if (component == root) {
                component->state_ &= ~static_cast<unsigned>(csLoading);
                continue;
            }
            delete component;
        }
        loaded_.clear();
        fixups_.clear();
        root_ = root;
        // Errors are normalised: EReadError passes as is, any other Exception becomes EReadError
        // with the same message, and anything else propagates unchanged.
        try {
            throw;
        } catch (const EReadError&) {
            throw;
        } catch (const Exception& e) {
            throw EReadError(e.Message());
        }
    }

    // Links are set before any Loaded call, so each component's Loaded already sees them.
    ResolveFixups();
    std::exception_ptr first;
    // Loaded runs in creation order, parents before their children. Every component leaves the
    // loading state even when an earlier Loaded threw. Only the first error is rethrown, after all
    // of them have run.
    for (TComponent* component : loaded_) {
        try {
            component->Loaded();
        } catch (...) {
            if (!first) first = std::current_exception();
        }
        component->state_ &= ~static_cast<unsigned>(csLoading);
    }
    loaded_.clear();
    if (first) std::rethrow_exception(first);
    return result;
}

TComponent* TReader::ReadComponent(TComponent* existing)
{
    Nesting nesting(*this);
    if (Remaining() < 1) Invalid("Stream read error");
    std::uint8_t flags = ReadByte();
    // A high nibble of 0xF0 marks a flags byte. Otherwise the byte was the class name's length, so
    // the stream steps back one byte.
    if ((flags & 0xF0) == FlagsMark) {
        if (flags & ffChildPos) ReadInteger();
    } else {
        stream_.Seek(-1, TSeekOrigin::soCurrent);
    }
    const String className = ReadStr();
    const String name = ReadStr();

    TComponent* component = existing;
    // Only the root may be supplied. Each child is made by its class's creator with the current
    // owner_.
    if (!component) {
        TComponentClass create = FindClass(className);
        component = create(owner_);
        if (!component) Invalid("Class " + className + " made no component");
        if (!root_) root_ = component;
    }
    // Listed at once, so a failure further down frees it again.
    loaded_.push_back(component);
    component->BeginLoading();
    try {
        // A new component always takes the stored name. A supplied root takes it only when it has
        // none, so its existing name survives.
        if (!name.empty() && (component != existing || component->Name().empty())) component->SetName(name);
    } catch (const EComponentError& e) {
        Invalid(e.Message());
    }
    // The component reads its own properties and children through this reader.
    component->ReadState(*this);
    return component;
}

void TReader::ReadData(TComponent* component)
{
    ReadProperties(component);
    TComponent* const savedParent = parent_;
    TComponent* const savedOwner = owner_;
    // Children are read with the parent and owner that the component gives. When no owner is
    // given, the root owns them.
    parent_ = component->GetChildParent();
    owner_ = component->GetChildOwner();
    if (!owner_) owner_ = root_;
    try {
        std::vector<TComponent*> children;
        while (!EndOfList()) children.push_back(ReadComponent(nullptr));
        ReadListEnd();
        // A component can hold only what it writes as its children: anything
        // else would be kept out of sight and lost at the next write.
        if (!children.empty()) {
            std::unordered_set<TComponent*> held;
            // Built from the same GetChildren walk that the writer uses, so a component keeps
            // exactly what it will write again.
            component->GetChildren([&held](TComponent* child) { held.insert(child); }, root_);
            for (TComponent* child : children)
                if (!held.count(child))
                    Invalid(String(component->ClassName()) + " cannot hold a " + child->ClassName());
        }
    } catch (...) {
        // Restored on success and on failure, so the siblings that follow are read with the outer
        // parent and owner.
        parent_ = savedParent;
        owner_ = savedOwner;
        throw;
    }
    parent_ = savedParent;
    owner_ = savedOwner;
}

void TReader::ReadProperties(TPersistent* instance)
{
    while (!EndOfList()) ReadProperty(instance);
    ReadListEnd();
}

void TReader::ReadProperty(TPersistent* instance)
{
    const String fullName = ReadStr();
    if (fullName.empty()) Invalid("Invalid property name");
    try {
        TPersistent* target = instance;
        std::size_t start = 0;
        // For "Font.Size", the loop finds Font as an Object property, moves the target to that
        // object, and leaves "Size" as the last part. A missing part, or a part that is not an
        // Object, is an error.
        for (std::size_t dot; (dot = fullName.find('.', start)) != String::npos; start = dot + 1) {
            TPropertyList list;
            target->DeclareProperties(list);
            const TPropInfo* info = list.Find(fullName.substr(start, dot - start));
            target = info && info->Kind == TPropKind::Object ? info->GetObject() : nullptr;
            if (!target) Invalid("Property " + fullName + " does not exist");
        }
        const String last = fullName.substr(start);
        TPropertyList list;
        target->DeclareProperties(list);
        // Declared properties are tried first. Only when none matches is the name offered to
        // DefineProperties.
        if (const TPropInfo* info = list.Find(last)) {
            ReadPropValue(target, *info);
            return;
        }
        // DefineProperties announces its extra properties. Only the one matching propName_ reads a
        // value and sets propFound_.
        propName_ = last;
        propFound_ = false;
        target->DefineProperties(*this);
        propName_.clear();
        if (!propFound_) Invalid("Property " + fullName + " does not exist");
    } catch (const EReadError& e) {
        propName_.clear();
        throw EReadError(String("Error reading ") + instance->ClassName() + "." + fullName + ": " + e.Message());
    } catch (const Exception& e) {
        propName_.clear();
        throw EReadError(String("Error reading ") + instance->ClassName() + "." + fullName + ": " + e.Message());
    }
}

void TReader::ReadPropValue(TPersistent*, const TPropInfo& info)
{
    switch (info.Kind) {
    case TPropKind::Integer: {
        std::int64_t value = 0;
        // An integer may be stored as an identifier, which is then valid only if the property's
        // IdentMap knows it.
        if (NextValue() == TValueType::vaIdent) {
            if (!info.IdentMap || !info.IdentMap->FromIdent(ReadIdent(), value)) Invalid("Invalid property value");
        } else {
            value = ReadInteger();
        }
        // The range check applies to numbers and to mapped identifiers alike, before the setter
        // runs.
        if (value < info.Min || value > info.Max) Invalid("Invalid property value");
        info.SetOrdinal(value);
        return;
    }
    case TPropKind::Boolean: info.SetOrdinal(ReadBoolean() ? 1 : 0); return;
    case TPropKind::String: info.SetString(ReadString()); return;
    case TPropKind::Enum: {
        const String ident = ReadIdent();
        for (std::size_t i = 0; i < info.Idents.size(); ++i) {
            if (SameTextAscii(info.Idents[i], ident)) {
                info.SetOrdinal(static_cast<std::int64_t>(i));
                return;
            }
        }
        Invalid("Invalid property value");
    }
    case TPropKind::Set: {
        if (ReadValue() != TValueType::vaSet) Invalid("Invalid property value");
        std::uint32_t mask = 0;
        // Names are read until an empty one. For example, "A", "C", "" with idents {A, B, C} gives
        // the mask 0b101, which is 5.
        for (String ident; !(ident = ReadStr()).empty();) {
            auto it = std::find_if(info.Idents.begin(), info.Idents.end(),
                                   [&](const String& s) { return SameTextAscii(s, ident); });
            if (it == info.Idents.end() || it - info.Idents.begin() >= 32) Invalid("Invalid property value");
            mask |= 1u << (it - info.Idents.begin());
        }
        info.SetOrdinal(mask);
        return;
    }
    // An Object property is written only through its dotted sub-properties, so a value stored
    // under its bare name is refused.
    case TPropKind::Object: Invalid("Invalid property value");
    case TPropKind::Collection: {
        TCollection* collection = info.GetCollection();
        if (!collection) Invalid("Invalid property value");
        ReadCollection(collection);
        return;
    }
    case TPropKind::Reference: {
        const TValueType type = ReadValue();
        // nil clears the link at once. A name waits until every component exists.
        if (type == TValueType::vaNil) {
            info.SetReference(nullptr);
        } else if (type == TValueType::vaIdent) {
            // Resolved once every component of the form exists.
            fixups_.push_back({info.SetReference, ReadStr()});
        } else {
            Invalid("Invalid property value");
        }
        return;
    }
    }
}

void TReader::DefineProperty(const String& name, const std::function<void(TReader&)>& readData,
                             const std::function<void(TWriter&)>&, bool)
{
    // Only the first matching definition reads a value. Clearing propName_ makes every later
    // definition in the same call return here.
    if (propFound_ || propName_.empty() || !readData || !SameTextAscii(name, propName_)) return;
    propFound_ = true;
    propName_.clear();
    readData(*this);
}

void TReader::DefineBinaryProperty(const String& name, const std::function<void(TStream&)>& readData,
                                   const std::function<void(TStream&)>&, bool)
{
    if (propFound_ || propName_.empty() || !readData || !SameTextAscii(name, propName_)) return;
    propFound_ = true;
    propName_.clear();
    // The layout is a vaBinary tag, a signed four-byte size, then the bytes. The size is checked
    // against the remaining stream before the buffer is allocated.
    if (ReadValue() != TValueType::vaBinary) Invalid("Invalid property value");
    const std::int32_t size = ReadInt32();
    CheckLength(size);
    TMemoryStream data;
    data.SetSize(size);
    stream_.ReadBuffer(data.Memory(), size);
    data.SetPosition(0);
    readData(data);
}

std::int64_t TReader::ReadInteger()
{
    std::uint8_t buffer[8];
    int bytes = 0;
    switch (ReadValue()) {
    case TValueType::vaInt8: bytes = 1; break;
    case TValueType::vaInt16: bytes = 2; break;
    case TValueType::vaInt32: bytes = 4; break;
    case TValueType::vaInt64: bytes = 8; break;
    default: Invalid("Invalid property value");
    }
    CheckLength(bytes);
    stream_.ReadBuffer(buffer, bytes);
    // For example, vaInt16 with bytes FE FF gives a raw value of 0xFFFE, a shift of 48, and so -2.
    const std::uint64_t raw = GetLittle(buffer, bytes);
    // Sign-extend from the stored width.
    const int shift = 64 - 8 * bytes;
    return static_cast<std::int64_t>(raw << shift) >> shift;
}

bool TReader::ReadBoolean()
{
    switch (ReadValue()) {
    case TValueType::vaTrue: return true;
    case TValueType::vaFalse: return false;
    default: Invalid("Invalid property value");
    }
}

String TReader::ReadString()
{
    std::int64_t length = 0;
    const TValueType type = ReadValue();
    switch (type) {
    case TValueType::vaString: length = ReadByte(); break;
    case TValueType::vaLString:
    case TValueType::vaUTF8String: length = ReadInt32(); break;
    case TValueType::vaWString: {
        const std::int64_t units = ReadInt32();
        if (units < 0) Invalid("Stream read error");
        // units is at most INT32_MAX, so twice it still fits in int64. CheckLength then bounds it
        // by the remaining bytes.
        CheckLength(units * 2);
        std::vector<char16_t> text(static_cast<std::size_t>(units));
        stream_.ReadBuffer(text.data(), units * 2);
        // Each unit is rebuilt from its two stored bytes, low byte first, so the text decodes the
        // same on any host byte order.
        for (char16_t& unit : text) {
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(&unit);
            unit = static_cast<char16_t>(bytes[0] | bytes[1] << 8);
        }
        return QString::fromUtf16(text.data(), static_cast<qsizetype>(units)).toStdString();
    }
    default: Invalid("Invalid property value");
    }
    CheckLength(length);
    String text(static_cast<std::size_t>(length), '\0');
    stream_.ReadBuffer(text.data(), length);
    return text;
}

String TReader::ReadIdent()
{
    // Value-only tags stand for identifiers too, so an enum or mapped integer can be stored as
    // True, False, nil or Null.
    switch (ReadValue()) {
    case TValueType::vaIdent: return ReadStr();
    case TValueType::vaFalse: return "False";
    case TValueType::vaTrue: return "True";
    case TValueType::vaNil: return "nil";
    case TValueType::vaNull: return "Null";
    default: Invalid("Invalid property value");
    }
}

void TReader::ReadListBegin()
{
    if (ReadValue() != TValueType::vaList) Invalid("Invalid property value");
}

void TReader::ReadListEnd()
{
    if (ReadValue() != TValueType::vaNull) Invalid("Invalid property value");
}

bool TReader::EndOfList()
{
    // What follows may be a property's name, whose length byte can be any
    // number: only the end marker is looked for.
    const std::uint8_t byte = ReadByte();
    stream_.Seek(-1, TSeekOrigin::soCurrent);
    return byte == 0;
}

TValueType TReader::NextValue()
{
    // Peeks at the next tag without consuming it. An unknown tag still throws.
    const TValueType type = ReadValue();
    stream_.Seek(-1, TSeekOrigin::soCurrent);
    return type;
}

void TReader::ReadCollection(TCollection* collection)
{
    Nesting nesting(*this);
    if (ReadValue() != TValueType::vaCollection || !collection) Invalid("Invalid property value");
    // BeginUpdate and EndUpdate are paired on every exit. The collection is emptied first, so the
    // stored items replace its contents.
    collection->BeginUpdate();
    try {
        collection->Clear();
        while (!EndOfList()) {
            const TValueType next = NextValue();
            if (next == TValueType::vaInt8 || next == TValueType::vaInt16 || next == TValueType::vaInt32)
                ReadInteger();  // the item's position, which the order already gives
            ReadListBegin();
            TCollectionItem* item = collection->Add();
            if (!item) Invalid("Invalid property value");
            ReadProperties(item);
        }
        ReadListEnd();
    } catch (...) {
        collection->EndUpdate();
        throw;
    }
    collection->EndUpdate();
}

TValueType TReader::ReadValue()
{
    const std::uint8_t byte = ReadByte();
    // Any byte above vaUTF8String is refused, so no out-of-range value is ever cast to TValueType.
    if (byte > static_cast<std::uint8_t>(TValueType::vaUTF8String)) Invalid("Invalid property value");
    return static_cast<TValueType>(byte);
}

String TReader::ReadStr()
{
    const std::uint8_t length = ReadByte();
    // Each length is checked against the remaining stream before memory is allocated, so a corrupt
    // length cannot ask for more than the stream holds.
    CheckLength(length);
    String text(length, '\0');
    stream_.ReadBuffer(text.data(), length);
    return text;
}

std::uint8_t TReader::ReadByte()
{
    std::uint8_t byte = 0;
    // A short read becomes "Stream read error" instead of a zero byte.
    if (stream_.Read(&byte, 1) != 1) Invalid("Stream read error");
    return byte;
}

std::int32_t TReader::ReadInt32()
{
    std::uint8_t buffer[4];
    CheckLength(4);
    stream_.ReadBuffer(buffer, 4);
    return static_cast<std::int32_t>(GetLittle(buffer, 4));
}

std::int64_t TReader::Remaining()
{
    return stream_.Size() - stream_.Position();
}

void TReader::CheckLength(std::int64_t length)
{
    // Negative lengths, and lengths past the end of the stream, are both refused.
    if (length < 0 || length > Remaining()) Invalid("Stream read error");
}

void TReader::ResolveFixups()
{
    for (const Fixup& fixup : fixups_) {
        TComponent* target = nullptr;
        // A name matching the root's, ignoring ASCII case, links to the root itself. Any other
        // plain name is looked up among what the root holds.
        if (root_ && SameTextAscii(fixup.name, root_->Name()))
            target = root_;
        else if (root_ && fixup.name.find('.') == String::npos)
            target = root_->FindComponent(fixup.name);
        // A name in another form ("Form.Component") is not known here; the
        // link stays empty rather than pointing somewhere wrong.
        if (target) fixup.set(target);
    }
    // Emptied so that a later read on the same reader starts with no pending links.
    fixups_.clear();
}

void WriteComponentToStream(TStream& stream, TComponent* component)
{
    // One writer per call, so each stream carries a single signature and root.
    TWriter writer(stream);
    writer.WriteRootComponent(component);
}

TComponent* ReadComponentFromStream(TStream& stream, TComponent* component)
{
    // Any component created is set up by ReadRootComponent. If the read fails, those components
    // are deleted again and a supplied root is kept.
    TReader reader(stream);
    return reader.ReadRootComponent(component);
}

} // namespace velvane
