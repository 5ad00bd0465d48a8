// The digests of each file a run reads, as many kinds as it asks for (--checksum sha256,md5), in
// lower-case hex: made with nettle from the file's bytes in the order they are read, those the
// read of the picture already holds first, then the rest of the file read on in pieces that are
// not kept, so that a file of any size is digested whole in the memory of one piece.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum class DigestKind : uint8_t { Sha256, Sha1, Md5 };  // the order of their fields
constexpr size_t DigestKindCount = 3;
const char* DigestName(DigestKind kind);  // "sha256", "sha1", "md5": the field's name too

extern bool DigestAsked[DigestKindCount];  // by kind: the run gives this digest of each file
bool AnyDigestAsked();
// Takes the kinds a --checksum names, one or several set apart by commas, in any letter case,
// into those asked; "" when each is known, else why not ("unknown checksum 'sha512' (sha256,
// sha1, md5)"), and none of them is taken.
std::string TakeDigestNames(std::string_view list);

// One file's digests: started, fed with each piece of the file in turn from its first byte, and
// finished once the last piece is in. A piece may be any size, and is not kept.
void StartFileDigests();
void FeedFileDigests(const uint8_t* bytes, size_t count);
// The rest of the file from where the handle stands, read in pieces and fed: false, with the file
// services' failure, when a read failed.
bool DigestRestOfFile(int handle);
void FinishFileDigests();
extern bool FileDigested;  // the last file started was fed whole and finished
std::string FileDigestHex(DigestKind kind);  // the last file's, once finished
