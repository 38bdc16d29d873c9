// Constants and error codes of the audio streaming library.
#pragma once
#include <cstdint>

// Gives the device, the streams and their callers one set of numbers for error codes, object
// identifiers and options. Operations return 1 or 0, and the code explaining a failure goes
// through SetError into the first half of the pair that GetLastError copies out. The identifiers
// choose what GA_GetInterface and GetStreamInterface create, and the WAV and RAW ones also tag
// registry slots for the mixer thread.
typedef uint32_t GA_ERRORCODE;

// Error codes (the library's half of the error pair).
constexpr GA_ERRORCODE GA_ERR_NOT_INITIALIZED = 0x80000010u;
constexpr GA_ERRORCODE GA_ERR_ALREADY_INITIALIZED = 0x80000011u;
constexpr GA_ERRORCODE GA_ERR_OPEN_FAILED = 0x80000012u;
constexpr GA_ERRORCODE GA_ERR_BAD_FORMAT = 0x80000013u;
constexpr GA_ERRORCODE GA_ERR_DSOUND = 0x80000014u;
constexpr GA_ERRORCODE GA_ERR_TABLE_FULL = 0x80000015u;
constexpr GA_ERRORCODE GA_ERR_SYSTEM = 0x80000016u;
constexpr GA_ERRORCODE GA_ERR_ALREADY_PLAYING = 0x80000017u;
constexpr GA_ERRORCODE GA_ERR_OUT_OF_RANGE = 0x80000018u;
constexpr GA_ERRORCODE GA_ERR_BAD_PARAMETER = 0x80000019u;
constexpr GA_ERRORCODE GA_ERR_UNKNOWN_STREAM = 0x8000001au;
constexpr GA_ERRORCODE GA_ERR_UNSUPPORTED = 0x80010000u;

constexpr unsigned short GA_DLL_VERSION = 0x1100;
constexpr unsigned long GA_ID_GAUDIO1 = 0x10100;
constexpr unsigned long GA_ID_MP3STREAM1 = 0x10001;
constexpr unsigned long GA_ID_WAVSTREAM1 = 0x20001;
constexpr unsigned long GA_ID_RAWSTREAM1 = 0x30001;
constexpr unsigned long GA_ID_STREAM4 = 0x40001;
constexpr unsigned long GA_ID_STREAM5 = 0x50001;

// Init tests these as bits, so 3 asks for both.
constexpr unsigned long GA_INIT_DIRECTSOUND = 1;
constexpr unsigned long GA_INIT_PRIMARY = 2;

constexpr int GA_OUTPUT_DSOUND = 2;
constexpr int GA_OUTPUT_MEMORY = 3;

constexpr int GA_SOURCE_FILE = 1;
constexpr int GA_SOURCE_MEMORY = 2;

constexpr int GA_FLAG_LOOP = 1;
constexpr int GA_FLAG_ERASE_AT_END = 2;
constexpr int GA_FLAG_STREAMING = 4;

constexpr unsigned long GA_PRIMARY_44K16S = 1;
