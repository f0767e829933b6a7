// The preference store (values, loading with damage recovery, durable writes) and the
// PlayerPrefs facade the game calls.
#include "engine/PlayerPrefs.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <sys/stat.h>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/DurableFile.h"
#include "engine/Log.h"
#include "engine/UntrustedInput.h"

namespace rw {
namespace fs = std::filesystem;

namespace {

constexpr const char* kFormat = "rinseworks-prefs";
constexpr int kVersion = 1;
// Far above any real store; keeps a foreign multi-gigabyte file from being read whole.
constexpr std::size_t kMaxFileSize = 64 << 20;
// Failing writes are retried after a delay that doubles between these (real seconds).
constexpr double kFirstRetryDelay = 0.1;
constexpr double kLongestRetryDelay = 5.0;

PreferenceStore* g_current = nullptr;

using ValueMap = std::map<std::string, PreferenceStore::Value, std::less<>>;

std::string Quoted(const fs::path& p) { return untrusted::PathForLog(p); }

// ---- Checksum -------------------------------------------------------------------

// CRC-32 (the common reflected 0xEDB88320 form), fed piece by piece.
class Crc32 {
public:
    void Update(std::string_view data) {
        static const std::array<uint32_t, 256> table = [] {
            std::array<uint32_t, 256> t{};
            for (uint32_t i = 0; i < 256; ++i) {
                uint32_t c = i;
                for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
                t[i] = c;
            }
            return t;
        }();
        for (unsigned char b : data) m_crc = table[(m_crc ^ b) & 0xFF] ^ (m_crc >> 8);
    }
    void Update(char tag) { Update(std::string_view(&tag, 1)); }
    void Update(uint32_t v) {
        char bytes[4];
        for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        Update(std::string_view(bytes, 4));
    }
    uint32_t Value() const { return m_crc ^ 0xFFFFFFFFu; }

private:
    uint32_t m_crc = 0xFFFFFFFFu;
};

uint32_t FloatBits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

bool Subnormal(uint32_t bits) { return (bits & 0x7f800000u) == 0 && (bits & 0x007fffffu) != 0; }

float BitsToFloat(uint32_t bits);

// double to float as the file means it, also for values in the float's subnormal
// range, whatever the thread's flush-to-zero mode (files written before subnormals
// were kept as bit patterns spell them in decimal).
float NarrowExactly(double d) {
    const double magnitude = std::fabs(d);
    if (magnitude == 0.0 || magnitude >= static_cast<double>(std::numeric_limits<float>::min()))
        return static_cast<float>(d);
    const uint32_t mantissa = static_cast<uint32_t>(std::llround(std::ldexp(magnitude, 149)));
    return BitsToFloat((std::signbit(d) ? 0x80000000u : 0u) | mantissa);
}

float BitsToFloat(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Over the values as bytes (little-endian lengths and bits), independent of the JSON
// layout, so the checksum covers what is loaded rather than how it happens to be spelled.
uint32_t ValuesChecksum(const ValueMap& values) {
    Crc32 crc;
    for (const auto& [key, value] : values) {
        crc.Update(static_cast<uint32_t>(key.size()));
        crc.Update(std::string_view(key));
        if (const auto* i = std::get_if<int32_t>(&value)) {
            crc.Update('i');
            crc.Update(static_cast<uint32_t>(*i));
        } else if (const auto* f = std::get_if<float>(&value)) {
            crc.Update('f');
            crc.Update(FloatBits(*f));
        } else {
            const auto& str = std::get<std::string>(value);
            crc.Update('s');
            crc.Update(static_cast<uint32_t>(str.size()));
            crc.Update(std::string_view(str));
        }
    }
    return crc.Value();
}

// ---- Text rules -----------------------------------------------------------------

bool ParseHexBits(const std::string& s, uint32_t& bits) {
    if (s.size() != 10 || s[0] != '0' || s[1] != 'x') return false;
    bits = 0;
    for (size_t i = 2; i < s.size(); ++i) {
        char c = s[i];
        uint32_t d;
        if (c >= '0' && c <= '9') d = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f') d = static_cast<uint32_t>(c - 'a' + 10);
        else return false;
        bits = (bits << 4) | d;
    }
    return true;
}

std::string HexBits(uint32_t bits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08x", bits);
    return buffer;
}

// ---- File form ------------------------------------------------------------------

// One entry per line: small diffs and a file a person can read.
std::string Serialize(const ValueMap& values) {
    std::string out = "{\n  \"format\": \"" + std::string(kFormat) + "\",\n  \"version\": " +
                      std::to_string(kVersion) + ",\n  \"values\": [";
    bool first = true;
    for (const auto& [key, value] : values) {
        nlohmann::ordered_json entry;
        entry["key"] = key;
        if (const auto* i = std::get_if<int32_t>(&value)) {
            entry["type"] = "int";
            entry["value"] = *i;
        } else if (const auto* f = std::get_if<float>(&value)) {
            entry["type"] = "float";
            // A float widens to double exactly and the writer prints doubles so they
            // read back exactly; JSON has no spelling for NaN or infinity, so those
            // keep their bit pattern. So do subnormals: with flush-to-zero on (the
            // ray queries turn it on) the widening would write them as 0.
            if (std::isfinite(*f) && !Subnormal(FloatBits(*f))) entry["value"] = static_cast<double>(*f);
            else entry["value"] = HexBits(FloatBits(*f));
        } else {
            entry["type"] = "string";
            entry["value"] = std::get<std::string>(value);
        }
        out += first ? "\n    " : ",\n    ";
        out += entry.dump();
        first = false;
    }
    out += first ? "],\n" : "\n  ],\n";
    out += "  \"checksum\": " + std::to_string(ValuesChecksum(values)) + "\n}\n";
    return out;
}

// Unreadable: could not be opened or read for a reason that says nothing of its content.
enum class ReadStatus { Ok, Missing, Damaged, Unreadable };

struct ReadResult {
    ReadStatus status = ReadStatus::Missing;
    std::string reason;  // why it is damaged or unreadable
    ValueMap values;
};

ReadResult Damaged(std::string reason) {
    ReadResult r;
    r.status = ReadStatus::Damaged;
    r.reason = std::move(reason);
    return r;
}

ReadResult Unreadable(std::string reason) {
    ReadResult r;
    r.status = ReadStatus::Unreadable;
    r.reason = std::move(reason);
    return r;
}

bool DecodeEntry(const nlohmann::json& e, std::string& key, PreferenceStore::Value& value, std::string& why) {
    if (!e.is_object()) return why = "an entry is not an object", false;
    auto k = e.find("key"), t = e.find("type"), v = e.find("value");
    if (k == e.end() || !k->is_string() || t == e.end() || !t->is_string() || v == e.end())
        return why = "an entry lacks its key, type or value", false;
    key = k->get<std::string>();
    const std::string& type = t->get_ref<const std::string&>();
    if (type == "int") {
        int64_t n;
        if (v->is_number_unsigned()) {
            uint64_t u = v->get<uint64_t>();
            if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
                return why = "an int value is out of range", false;
            n = static_cast<int64_t>(u);
        } else if (v->is_number_integer()) {
            n = v->get<int64_t>();
        } else {
            return why = "an int value is not an integer", false;
        }
        if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
            return why = "an int value is out of range", false;
        value = static_cast<int32_t>(n);
    } else if (type == "float") {
        if (v->is_number()) {
            double d = v->get<double>();
            if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
                return why = "a float value is out of range", false;
            value = NarrowExactly(d);
        } else if (uint32_t bits; v->is_string() && ParseHexBits(v->get<std::string>(), bits)) {
            value = BitsToFloat(bits);
        } else {
            return why = "a float value is not a number", false;
        }
    } else if (type == "string") {
        if (!v->is_string()) return why = "a string value is not a string", false;
        value = v->get<std::string>();
    } else {
        return why = "an entry has the unknown type \"" + type + "\"", false;
    }
    return true;
}

ReadResult Parse(const std::string& text) {
    std::string why;
    // Bounded nesting: a file nested tens of thousands deep is refused, not recursed into.
    nlohmann::json doc = untrusted::ParseJson(text, &why);
    if (doc.is_discarded()) {
        if (text.empty()) return Damaged("empty");
        if (!untrusted::JsonDepthWithin(text)) return Damaged("nested too deeply to be a preference file");
        return Damaged("not valid JSON (truncated or foreign)");
    }
    if (!doc.is_object()) return Damaged("not a preference file");
    auto format = doc.find("format");
    if (format == doc.end() || !format->is_string() || *format != kFormat) return Damaged("not a preference file");
    auto version = doc.find("version");
    if (version == doc.end() || !version->is_number_integer() || *version != kVersion)
        return Damaged("unsupported version " + (version == doc.end()                ? std::string("(none)")
                                                 : version->is_primitive() ? version->dump()
                                                                           : std::string("(not a number)")));
    auto values = doc.find("values");
    auto checksum = doc.find("checksum");
    if (values == doc.end() || !values->is_array() || checksum == doc.end() || !checksum->is_number_unsigned())
        return Damaged("values or checksum missing");

    ReadResult r;
    for (const auto& e : *values) {
        std::string key, why;
        PreferenceStore::Value value;
        if (!DecodeEntry(e, key, value, why)) return Damaged(why);
        if (!r.values.emplace(std::move(key), std::move(value)).second) return Damaged("a key appears twice");
    }
    if (checksum->get<uint64_t>() != ValuesChecksum(r.values)) return Damaged("checksum mismatch");
    r.status = ReadStatus::Ok;
    return r;
}

// Never blocks: a pipe, device, socket or directory in the file's place is damage.
ReadResult ReadPrefsFile(const fs::path& file, const PreferenceStore::Seams& seams) {
    if (seams.readError)
        if (int err = seams.readError(file)) return Unreadable(std::strerror(err));
    untrusted::FileRead read = untrusted::ReadRegularFile(file, kMaxFileSize);
    switch (read.status) {
    case untrusted::FileStatus::Ok: break;
    // ENOTDIR: a file where the data directory should be; the write reports that.
    case untrusted::FileStatus::Missing: return {};
    case untrusted::FileStatus::NotRegular: return Damaged(read.what + ", not a file");
    case untrusted::FileStatus::TooLarge: return Damaged("too large to be a preference file");
    case untrusted::FileStatus::IoError:
        // A link loop has no content to lose; anything else may hide a perfect file.
        if (read.error == ELOOP) return Damaged("a symbolic link that loops");
        return Unreadable(read.what);
    }
    try {
        return Parse(read.text);
    } catch (const std::exception& e) {  // the checks above should leave nothing to throw
        return Damaged(std::string("unreadable contents: ") + e.what());
    }
}

// Moves a damaged file aside and says so; false when it had to stay in place.
bool SetAside(const fs::path& file, const std::string& what, const std::string& reason) {
    std::string error;
    if (auto moved = DurableFile::MoveAside(file, ".damaged", &error)) {
        Log::Warning("The " + what + " " + Quoted(file) + " is damaged (" + reason + "); moved it to " +
                     Quoted(*moved) + ".");
        return true;
    }
    Log::Error("The " + what + " " + Quoted(file) + " is damaged (" + reason + ") and could not be moved aside (" +
               error + "); it is left as it is and will not be written over. Move it away by hand.");
    return false;
}

} // namespace

// ---- PreferenceStore ------------------------------------------------------------

PreferenceStore::PreferenceStore() = default;

PreferenceStore::PreferenceStore(fs::path file) : PreferenceStore(std::move(file), Seams{}) {}

PreferenceStore::PreferenceStore(fs::path file, Seams seams) : m_seams(std::move(seams)), m_file(std::move(file)) {
    Load();
}

PreferenceStore::~PreferenceStore() {
    SetBackgroundWrites(false);  // waits for the last background write
    // The exit write always tries, whatever the retry delay.
    if (!m_file.empty() && m_dirty && !Write()) {
        Log::Error("Exiting with preference changes that were not saved to " + Quoted(m_file) + ": " +
                   (m_unreadFile.empty() ? std::string("the write failed")
                                         : Quoted(m_unreadFile) + " could not be read (" + m_unreadReason +
                                               ") and was not written over") +
                   ".");
    }
    if (g_current == this) g_current = nullptr;
}

fs::path PreferenceStore::BackupPath() const { return m_file.string() + ".bak"; }

double PreferenceStore::Now() const {
    if (m_seams.clock) return m_seams.clock();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void PreferenceStore::Load() {
    const fs::path backup = BackupPath();
    // Only this store writes these names; a killed write leaves them behind.
    DurableFile::RemoveLeftovers(m_file, backup);

    // `unread` could not be read for a reason that says nothing of its content: it is
    // kept as it is and nothing is written until it can be read.
    auto holdWrites = [&](const fs::path& unread, const std::string& reason, const char* runningOn) {
        m_unreadFile = unread;
        m_unreadReason = reason;
        m_writeFailing = true;  // this is the one line for the start of the failure
        m_retryDelay = 0.0;
        m_nextAttempt = 0.0;  // the first flush reads it again at once
        Log::Error("Could not read the preference " + std::string(unread == m_file ? "file " : "backup ") +
                   Quoted(unread) + " (" + reason + "); it is left as it is and nothing is written over it " +
                   "until it can be read. Running on " + runningOn + " for now.");
    };

    ReadResult main = ReadPrefsFile(m_file, m_seams);
    if (main.status == ReadStatus::Ok) {
        m_values = std::move(main.values);
        return;
    }
    if (main.status == ReadStatus::Unreadable) {
        // The backup is only a read-only stand-in: the newest file may be perfect.
        ReadResult bak = ReadPrefsFile(backup, m_seams);
        if (bak.status == ReadStatus::Ok) m_values = std::move(bak.values);
        holdWrites(m_file, main.reason,
                   bak.status == ReadStatus::Ok ? "the values of its backup" : "defaults (empty preferences)");
        return;
    }
    if (main.status == ReadStatus::Damaged)
        m_fileDamagedInPlace = !SetAside(m_file, "preference file", main.reason);

    ReadResult bak = ReadPrefsFile(backup, m_seams);
    if (bak.status == ReadStatus::Ok) {
        m_values = std::move(bak.values);
        m_dirty = true;  // put a good file back at the next end of frame
        if (main.status == ReadStatus::Missing)
            Log::Warning("The preference file " + Quoted(m_file) + " is missing; using its backup " +
                         Quoted(backup) + ".");
        else
            Log::Warning("Using the preference backup " + Quoted(backup) + " in place of the damaged " +
                         Quoted(m_file) + ".");
        return;
    }
    if (bak.status == ReadStatus::Unreadable) {
        // The backup is the newest good copy left: writing a new file would hide it.
        holdWrites(backup, bak.reason, "defaults (empty preferences)");
        return;
    }
    if (bak.status == ReadStatus::Damaged)
        m_backupDamagedInPlace = !SetAside(backup, "preference backup", bak.reason);
    if (main.status == ReadStatus::Missing && bak.status == ReadStatus::Missing) return;  // first run

    Log::Error("No good preference file or backup for " + Quoted(m_file) +
               "; starting from defaults (empty preferences).");
}

// Reads the file that could not be read at load again; true when nothing is left that
// a write could hide.
bool PreferenceStore::RetryUnreadFile() {
    if (m_unreadFile.empty()) return true;
    const bool isBackup = m_unreadFile != m_file;
    ReadResult again = ReadPrefsFile(m_unreadFile, m_seams);
    switch (again.status) {
    case ReadStatus::Unreadable: m_unreadReason = again.reason; return false;
    case ReadStatus::Ok: {
        // What the file held, with this run's changes on top: they are newer.
        ValueMap merged = m_clearedWhileUnread ? ValueMap{} : std::move(again.values);
        for (const std::string& key : m_changedWhileUnread) {
            if (auto it = m_values.find(key); it != m_values.end()) merged.insert_or_assign(key, it->second);
            else merged.erase(key);
        }
        m_values = std::move(merged);
        m_dirty = true;
        Log::Warning("The preference " + std::string(isBackup ? "backup " : "file ") + Quoted(m_unreadFile) +
                     " can be read now; its values are back, with the changes of this run on top.");
        break;
    }
    case ReadStatus::Damaged:  // now seen, and damaged: handled like damage found at load
        if (!SetAside(m_unreadFile, isBackup ? "preference backup" : "preference file", again.reason))
            (isBackup ? m_backupDamagedInPlace : m_fileDamagedInPlace) = true;
        break;
    case ReadStatus::Missing: break;  // gone: nothing left to write over
    }
    m_unreadFile.clear();
    m_unreadReason.clear();
    m_changedWhileUnread.clear();
    m_clearedWhileUnread = false;
    return true;
}

bool PreferenceStore::WriteFailed(const std::string& reason) {
    if (!m_writeFailing) {
        Log::Error("Could not write the preference file " + Quoted(m_file) + ": " + reason +
                   ". The values stay in memory; writing is retried every few seconds and at exit.");
        m_writeFailing = true;
        m_retryDelay = kFirstRetryDelay;
    } else {
        m_retryDelay = std::clamp(m_retryDelay * 2.0, kFirstRetryDelay, kLongestRetryDelay);
    }
    m_nextAttempt = Now() + m_retryDelay;
    return false;
}

bool PreferenceStore::Write() {
    if (m_file.empty()) {
        m_dirty = false;
        return true;
    }
    WaitForWrites();  // never two writers of one file
    std::string text;
    fs::path backup;
    if (auto decided = PrepareWrite(text, backup)) return *decided;
    std::string error;
    if (!DurableFile::Replace(m_file, text, backup, &error)) return WriteFailed(error);
    m_dirty = false;
    return WriteSucceeded();
}

std::optional<bool> PreferenceStore::PrepareWrite(std::string& text, fs::path& backup) {
    if (!RetryUnreadFile())
        return WriteFailed(Quoted(m_unreadFile) + " could not be read (" + m_unreadReason +
                           ") and is not written over until it can be");
    if (m_fileDamagedInPlace) {
        ReadResult again = ReadPrefsFile(m_file, m_seams);
        if (again.status == ReadStatus::Damaged && !SetAside(m_file, "preference file", again.reason))
            return WriteFailed("a damaged file is in its place");
        m_fileDamagedInPlace = false;
    }
    backup = BackupPath();
    if (m_backupDamagedInPlace) {
        ReadResult again = ReadPrefsFile(backup, m_seams);
        if (again.status != ReadStatus::Damaged || SetAside(backup, "preference backup", again.reason))
            m_backupDamagedInPlace = false;
        else
            backup.clear();  // write without refreshing the backup rather than over it
    }
    // Something other than a file where the backup goes (a directory cannot be renamed
    // over, a pipe or device is no backup): set it aside once rather than fail every write.
    if (struct stat st {}; !backup.empty() && ::lstat(backup.c_str(), &st) == 0 && !S_ISREG(st.st_mode) &&
                           !S_ISLNK(st.st_mode)) {
        if (!SetAside(backup, "preference backup", untrusted::DescribeFileType(st.st_mode) + ", not a file")) {
            m_backupDamagedInPlace = true;
            backup.clear();
        }
    }

    try {
        text = Serialize(m_values);
    } catch (const std::exception& e) {  // Put() admits only UTF-8, so this should not happen
        return WriteFailed(std::string("the values could not be encoded (") + e.what() + ")");
    }
    return std::nullopt;
}

bool PreferenceStore::WriteSucceeded() {
    if (m_writeFailing) {
        Log::Info("The preference file " + Quoted(m_file) + " is written again.");
        m_writeFailing = false;
        m_retryDelay = 0.0;
        m_nextAttempt = 0.0;
    }
    ++m_writeCount;
    return true;
}

void PreferenceStore::SetBackgroundWrites(bool on) {
    if (on == (m_background != nullptr) || (on && m_file.empty())) return;
    if (!on) {
        WaitForWrites();
        {
            std::lock_guard lock(m_background->mutex);
            m_background->stop = true;
        }
        m_background->wake.notify_one();
        m_background->thread.join();
        m_background.reset();
        return;
    }
    m_background = std::make_unique<Background>();
    Background* bg = m_background.get();
    bg->thread = std::thread([bg] {
        std::unique_lock lock(bg->mutex);
        for (;;) {
            bg->wake.wait(lock, [bg] { return bg->stop || (bg->busy && !bg->finished); });
            if (bg->stop) return;
            std::string text = std::move(bg->text);
            const fs::path file = bg->file, backup = bg->backup;
            lock.unlock();
            std::string error;
            const bool ok = DurableFile::Replace(file, text, backup, &error);
            lock.lock();
            bg->ok = ok;
            bg->error = std::move(error);
            bg->finished = true;
            bg->done.notify_all();
        }
    });
}

void PreferenceStore::TakeBackgroundOutcome() {
    if (!m_background) return;
    bool ok = false;
    std::string error;
    {
        std::lock_guard lock(m_background->mutex);
        if (!m_background->busy || !m_background->finished) return;
        m_background->busy = m_background->finished = false;
        ok = m_background->ok;
        error = std::move(m_background->error);
    }
    if (ok) {
        WriteSucceeded();
    } else {
        m_dirty = true;  // the snapshot did not land: the next write carries it again, whole
        WriteFailed(error);
    }
}

void PreferenceStore::WaitForWrites() {
    if (!m_background) return;
    {
        std::unique_lock lock(m_background->mutex);
        m_background->done.wait(lock, [this] { return !m_background->busy || m_background->finished; });
    }
    TakeBackgroundOutcome();
}

void PreferenceStore::Touch(std::string_view key) {
    m_dirty = true;
    if (!m_unreadFile.empty() && m_changedWhileUnread.find(key) == m_changedWhileUnread.end())
        m_changedWhileUnread.emplace(key);
}

void PreferenceStore::Put(std::string_view key, Value value) {
    if (!untrusted::IsUtf8(key)) {
        Log::Error("PlayerPrefs: the key \"" + std::string(key) +
                   "\" is not valid UTF-8 (shown with U+FFFD); nothing was stored. Pass keys as UTF-8 text.");
        return;
    }
    if (const auto* s = std::get_if<std::string>(&value); s && !untrusted::IsUtf8(*s)) {
        Log::Error("PlayerPrefs: the string for key \"" + std::string(key) +
                   "\" is not valid UTF-8; nothing was stored. Pass strings as UTF-8 text.");
        return;
    }
    auto it = m_values.find(key);
    if (it == m_values.end()) {
        m_values.emplace(std::string(key), std::move(value));
        Touch(key);
        return;
    }
    // Same bits means no change (so -0 replaces 0 and an equal NaN changes nothing).
    const Value& old = it->second;
    bool same = old.index() == value.index();
    if (same) {
        if (const auto* f = std::get_if<float>(&value)) same = FloatBits(*f) == FloatBits(std::get<float>(old));
        else same = old == value;
    }
    if (!same) {
        it->second = std::move(value);
        Touch(key);
    }
}

void PreferenceStore::SetInt(std::string_view key, int32_t value) { Put(key, value); }
void PreferenceStore::SetFloat(std::string_view key, float value) { Put(key, value); }
void PreferenceStore::SetString(std::string_view key, std::string_view value) { Put(key, std::string(value)); }

int32_t PreferenceStore::GetInt(std::string_view key, int32_t defaultValue) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return defaultValue;
    const auto* v = std::get_if<int32_t>(&it->second);
    return v ? *v : defaultValue;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return defaultValue;
    const auto* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return std::string(defaultValue);
    const auto* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(defaultValue);
}

bool PreferenceStore::HasKey(std::string_view key) const { return m_values.find(key) != m_values.end(); }

// While the newest file is unread the values in memory are only a stand-in, so a
// delete counts even when the stand-in lacks the key: the file may hold it.
void PreferenceStore::DeleteKey(std::string_view key) {
    auto it = m_values.find(key);
    if (it == m_values.end()) {
        if (!m_unreadFile.empty()) Touch(key);
        return;
    }
    m_values.erase(it);
    Touch(key);
}

void PreferenceStore::DeleteAll() {
    if (m_values.empty() && m_unreadFile.empty()) return;
    m_values.clear();
    m_dirty = true;
    if (!m_unreadFile.empty()) {
        m_clearedWhileUnread = true;
        m_changedWhileUnread.clear();
    }
}

// Every change already asks for the end-of-frame write; an unchanged store has
// nothing to write.
void PreferenceStore::Save() {}

bool PreferenceStore::FlushIfDirty() {
    TakeBackgroundOutcome();
    if (!m_dirty) return true;
    if (m_writeFailing && Now() < m_nextAttempt) return false;  // waiting out the retry delay
    if (!m_background || m_file.empty() || !m_unreadFile.empty() || m_fileDamagedInPlace || m_backupDamagedInPlace)
        return Write();
    {
        std::lock_guard lock(m_background->mutex);
        if (m_background->busy) return !m_writeFailing;  // the next end of frame after it writes these
    }
    std::string text;
    fs::path backup;
    if (auto decided = PrepareWrite(text, backup)) return *decided;
    {
        std::lock_guard lock(m_background->mutex);
        m_background->text = std::move(text);
        m_background->file = m_file;
        m_background->backup = std::move(backup);
        m_background->busy = true;
        m_background->finished = false;
    }
    m_background->wake.notify_one();
    m_dirty = false;
    return !m_writeFailing;
}

bool PreferenceStore::Flush() { return Write(); }

PreferenceStore* PreferenceStore::Current() { return g_current; }
void PreferenceStore::SetCurrent(PreferenceStore* store) { g_current = store; }

// ---- PlayerPrefs facade ---------------------------------------------------------

namespace PlayerPrefs {
namespace {

PreferenceStore* Store(const char* call) {
    PreferenceStore* s = PreferenceStore::Current();
    if (!s)
        Log::Error(std::string("PlayerPrefs.") + call +
                   ": no preference store: create a rw::Runtime or call PreferenceStore::SetCurrent");
    return s;
}

} // namespace

void SetInt(std::string_view key, int32_t value) {
    if (auto* s = Store("SetInt")) s->SetInt(key, value);
}
void SetFloat(std::string_view key, float value) {
    if (auto* s = Store("SetFloat")) s->SetFloat(key, value);
}
void SetString(std::string_view key, std::string_view value) {
    if (auto* s = Store("SetString")) s->SetString(key, value);
}
int32_t GetInt(std::string_view key, int32_t defaultValue) {
    auto* s = Store("GetInt");
    return s ? s->GetInt(key, defaultValue) : defaultValue;
}
float GetFloat(std::string_view key, float defaultValue) {
    auto* s = Store("GetFloat");
    return s ? s->GetFloat(key, defaultValue) : defaultValue;
}
std::string GetString(std::string_view key, std::string_view defaultValue) {
    auto* s = Store("GetString");
    return s ? s->GetString(key, defaultValue) : std::string(defaultValue);
}
bool HasKey(std::string_view key) {
    auto* s = Store("HasKey");
    return s && s->HasKey(key);
}
void DeleteKey(std::string_view key) {
    if (auto* s = Store("DeleteKey")) s->DeleteKey(key);
}
void DeleteAll() {
    if (auto* s = Store("DeleteAll")) s->DeleteAll();
}
void Save() {
    if (auto* s = Store("Save")) s->Save();
}

} // namespace PlayerPrefs
} // namespace rw
