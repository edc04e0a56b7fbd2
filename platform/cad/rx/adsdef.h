// Result buffers and the types of the host's ADS interface: entity names,
// points, result codes, and the functions that build and release resbuf
// chains.
#pragma once

#include <cstdint>

using ads_real = double;
using ads_point = ads_real[3];
/// An entity name: word 0 is the object id's numeric value, word 1 names
/// the drawing. Only acdbGetAdsName makes valid ones; acdbGetObjectId
/// refuses anything else.
using ads_name = long[2];
using ads_matrix = ads_real[4][4];

enum { X = 0, Y = 1, Z = 2 };

// Result codes.
constexpr int RTNONE = 5000;
constexpr int RTREAL = 5001;
constexpr int RTPOINT = 5002;
constexpr int RTSHORT = 5003;
constexpr int RTANG = 5004;
constexpr int RTSTR = 5005;
constexpr int RTENAME = 5006;
constexpr int RTPICKS = 5007;
constexpr int RTORINT = 5008;
constexpr int RT3DPOINT = 5009;
constexpr int RTLONG = 5010;
constexpr int RTVOID = 5014;
constexpr int RTLB = 5016;
constexpr int RTLE = 5017;
constexpr int RTDOTE = 5018;
constexpr int RTNIL = 5019;
constexpr int RTDXF0 = 5020;
constexpr int RTT = 5021;
constexpr int RTNORM = 5100;
constexpr int RTERROR = -5001;
constexpr int RTCAN = -5002;
constexpr int RTREJ = -5003;
constexpr int RTFAIL = -5004;
constexpr int RTKWORD = -5005;

struct ads_binary {
    short clen;
    char* buf;
};

union ads_u_val {
    ads_real rreal;
    ads_real rpoint[3];
    short rint;
    char* rstring;
    long rlname[2];
    std::int32_t rlong;
    ads_binary rbinary;
    unsigned char ihandle[8];
};

/// One value of a chain. restype is an RT code or a DXF group code; the
/// value's member follows from it (group codes by the DXF ranges: strings
/// 0-9, 100-109, 300-309, 410-419, 999-1009; points 10-39, 110-119, 210-239,
/// 1010-1039; reals 40-59, 140-149, 1040-1042; 16-bit 60-79, 170-179,
/// 270-289, 370-389, 400-409, 1060-1070; 32-bit 90-99, 1071; entity names
/// 330-369; binary 310-319, 1004).
struct resbuf {
    resbuf* rbnext;
    short restype;
    ads_u_val resval;
};

/// A new zeroed buffer of that type (strings and binary start null); release
/// it with acutRelRb. Null only when memory runs out.
resbuf* acutNewRb(int type);
/// Releases the whole chain starting at rb, including the strings and
/// binary chunks it owns. Null is ignored. Returns RTNORM.
int acutRelRb(resbuf* rb);
/// Builds a chain from (type, value) pairs ended by 0: strings (RTSTR and
/// string group codes) take const char*, reals double, points a
/// const ads_real*, 16-bit codes int, 32-bit codes long, entity names a
/// const long* (ads_name), RTLB/RTLE/RTDOTE/RTNIL/RTT/RTVOID no value.
/// Strings are copied. Answers null for an unknown type.
resbuf* acutBuildList(int rtype, ...);

/// The group of a result-buffer type: what member of resval holds its value.
enum class ResbufKind { kNone, kReal, kPoint, kShort, kLong, kString, kEntityName, kBinary };
ResbufKind acutResbufKind(int restype);

/// A copy of a string made with new[]; release it with acutDelString.
char* acutNewString(const char* s);
/// Releases a string the host handed out (new[]) and sets the pointer null.
void acutDelString(char*& s);

int ads_relrb(resbuf* rb);
#define ads_buildlist acutBuildList
#define ads_newrb acutNewRb
