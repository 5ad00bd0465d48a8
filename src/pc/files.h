// DOS file services on the host's files: open an existing file for reading, read its first
// bytes, create or empty a text file, write CR LF lines, close. A failing step leaves its DOS
// error code in LastIoResult, which stays until IoResult reads it. Names come in the console's
// code page and are turned into the host's UTF-8.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>

extern uint16_t LastIoResult;  // the failure of the last file step, 0 when none is pending
// Why the last failed file step failed, in words for a message to the user: the host's own text
// for its error, or ours for a refusal of our own ("read-only file"). Set with LastIoResult and
// kept until the next failure.
extern std::string IoFailureReason;

constexpr uint16_t FileNotFound = 2;
constexpr uint16_t PathNotFound = 3;
constexpr uint16_t TooManyOpenFiles = 4;
constexpr uint16_t AccessDenied = 5;
constexpr uint16_t DiskReadError = 100;
constexpr uint16_t DiskWriteError = 101;

// Which file a handle or a name stands for, whatever the path to it.
struct FileIdentity {
    dev_t device;
    ino_t inode;
};

uint16_t IoResult();  // the pending failure, cleared by this query

int OpenExistingFile(std::string_view name);  // read only; -1 on failure
size_t ReadFileBytes(int handle, uint8_t* buffer, size_t count);  // bytes read; 0 on failure
FileIdentity IdentityOf(int handle);

// Creates the file, or empties it when it exists, for writing. Fails (AccessDenied) without
// touching anything when the file is marked read-only or is the file `keep`.
int CreateTextFile(std::string_view name, FileIdentity keep);
void WriteTextLine(int handle, std::string_view line);  // the bytes, then CR LF
void CloseFile(int handle);
void EraseFile(std::string_view name);
