/*
 * Computes up to three checksums of a file in one pass over its bytes, in contexts that are shared
 * by the whole program, so one file is digested at a time. The kinds asked for are settled first,
 * as feeding passes over the others. Each file then goes through start, feed and finish, and
 * finishing turns the contexts into the hex text that is read afterwards.
 */
#include "cli/file_digest.h"
#include <nettle/md5.h>
#include <nettle/sha1.h>
#include <nettle/sha2.h>
#include "pc/codepage.h"
#include "pc/files.h"

bool DigestAsked[DigestKindCount];
bool FileDigested;

static sha256_ctx Sha256;
static sha1_ctx Sha1;
static md5_ctx Md5;
static std::string Hex[DigestKindCount];  // each kind's of the last file finished

const char* DigestName(DigestKind kind) {
    switch (kind) {
    case DigestKind::Sha256: return "sha256";
    case DigestKind::Sha1: return "sha1";
    case DigestKind::Md5: return "md5";
    }
    return "";
}

static bool Asked(DigestKind kind) { return DigestAsked[size_t(kind)]; }

bool AnyDigestAsked() { return Asked(DigestKind::Sha256) || Asked(DigestKind::Sha1) || Asked(DigestKind::Md5); }

// The kind of a name in any letter case; false when there is none.
static bool KindNamed(std::string_view name, DigestKind& kind) {
    for (size_t at = 0; at < DigestKindCount; at++) {
        std::string_view known = DigestName(DigestKind(at));
        bool same = name.size() == known.size();
        // Only the given name is lowered, the known ones being lower case; equal sizes keep the
        // index inside both.
        for (size_t i = 0; same && i < name.size(); i++) same = LowerAscii(name[i]) == known[i];
        if (same) kind = DigestKind(at);
        if (same) return true;
    }
    return false;
}

std::string TakeDigestNames(std::string_view list) {
    bool taken[DigestKindCount] = {};
    // The end itself counts as a start, so "sha1," yields an empty second name, which is refused,
    // as is an empty list.
    for (size_t from = 0; from <= list.size();) {
        size_t comma = std::min(list.find(',', from), list.size());
        std::string_view name = list.substr(from, comma - from);
        DigestKind kind {};
        if (!KindNamed(name, kind)) return "unknown checksum '" + PrintableText(name) + "' (sha256, sha1, md5)";
        taken[size_t(kind)] = true;
        from = comma + 1;
    }
    // Reached only when every name was known; kinds asked for earlier stay asked.
    for (size_t at = 0; at < DigestKindCount; at++) DigestAsked[at] = DigestAsked[at] || taken[at];
    return "";
}

void StartFileDigests() {
    // Stays false if a read fails before the finish, while Hex still holds the previous file's
    // text.
    FileDigested = false;
    sha256_init(&Sha256);
    sha1_init(&Sha1);
    md5_init(&Md5);
}

void FeedFileDigests(const uint8_t* bytes, size_t count) {
    if (Asked(DigestKind::Sha256)) sha256_update(&Sha256, count, bytes);
    if (Asked(DigestKind::Sha1)) sha1_update(&Sha1, count, bytes);
    if (Asked(DigestKind::Md5)) md5_update(&Md5, count, bytes);
}

bool DigestRestOfFile(int handle) {
    static uint8_t piece[65536];  // one read's worth: the system's own pipe holds as much
    for (;;) {
        size_t got = ReadFileBytes(handle, piece, sizeof piece);
        if (LastIoResult != 0) return false;
        FeedFileDigests(piece, got);
        // A short read marks the end; a file of exactly 65536 bytes takes a second read of none.
        if (got < sizeof piece) return true;
    }
}

static std::string HexOf(const uint8_t* digest, size_t size) {
    static const char Digits[] = "0123456789abcdef";
    std::string hex;
    for (size_t at = 0; at < size; at++) {
        // High half first: 0x3F gives "3f".
        hex += Digits[digest[at] >> 4];
        hex += Digits[digest[at] & 0xF];
    }
    return hex;
}

void FinishFileDigests() {
    // The largest of the three sizes, so the shorter digests fit too.
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&Sha256, SHA256_DIGEST_SIZE, digest);
    Hex[size_t(DigestKind::Sha256)] = HexOf(digest, SHA256_DIGEST_SIZE);
    sha1_digest(&Sha1, SHA1_DIGEST_SIZE, digest);
    Hex[size_t(DigestKind::Sha1)] = HexOf(digest, SHA1_DIGEST_SIZE);
    md5_digest(&Md5, MD5_DIGEST_SIZE, digest);
    Hex[size_t(DigestKind::Md5)] = HexOf(digest, MD5_DIGEST_SIZE);
    FileDigested = true;
}

std::string FileDigestHex(DigestKind kind) { return Hex[size_t(kind)]; }
