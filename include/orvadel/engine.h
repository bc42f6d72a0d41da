/*
 * orvadel engine: the solid Earth tide of many points at many instants, on any time
 * scale, for any date from 1972 through 2099.
 *
 * The same model as liborvadel's detide_ (degree-2 and degree-3 tides of the Sun and the
 * Moon, latitude-dependent h2 and l2, step-1 and step-2 corrections), with the Sun and
 * the Moon as sunxyz_ and moonxyz_ compute them, from the same core, or (an option) from
 * ERFA's precise ephemerides and Earth orientation.  Unlike liborvadel
 * it keeps no process-wide state: every setting travels in an orvadel_options value and
 * every leap-second table in an immutable handle, so any number of threads may call it
 * at once, each with its own outputs and report.
 *
 * Conventions of the whole interface:
 *  - angles are degrees, lengths metres, times a day number (MJD, 51544 is 1 January
 *    2000) and seconds of that day on the scale the options name: no single double of
 *    seconds since an epoch, so no precision is lost;
 *  - Earth-fixed vectors: z toward the north pole, x toward longitude 0 on the equator,
 *    y toward 90 degrees east; local vectors: north, east, up at the point (up along the
 *    ellipsoid normal, GRS80);
 *  - every function returns an orvadel_status and, when report is not NULL, fills it;
 *    on any status other than ORVADEL_OK nothing has been written to the outputs;
 *  - a NaN coordinate or a NaN second is not an error: it gives NaN in that element only
 *    (all three components);
 *  - outputs must not overlap the inputs or each other.
 *
 * Accuracy: every displacement lies within 1e-12 m of a plain evaluation of the model
 * in the order it is written (the reference of the test suite), and the same point at
 * the same instant gives the same bits in every pairing, batch shape, position within a
 * batch and thread count.
 *
 * State: none that a call changes.  Two things are kept between calls, each made by the
 * first call that needs it and immutable afterwards: the default leap-second table
 * (orvadel_leap_table_default), and the lane width of the tide's kernels, the fastest
 * this build and processor offer unless the environment variable ORVADEL_ISA names
 * another they offer ("scalar", "sse2" or "avx2"; every width gives the same bits).
 * ORVADEL_ISA is read once, at the first call that computes a tide: setting it later
 * changes nothing in that process.  Both are installed without a lock, so threads may
 * race to make them and a process may fork at any moment: a child can call the engine
 * at once.
 *
 * Threads: a call that is split over threads runs on the caller's thread and on workers
 * of a pool that the process keeps between calls, idle, holding no lock; the first call
 * that needs workers starts them, and every call has returned from all of its workers
 * before it returns.  A child process made by fork() never uses its parent's pool: its
 * first call that needs workers starts a pool of its own, so a child can call the
 * engine at once, even when it was forked while another thread was inside a call.  Each
 * thread that computes a tide keeps its own scratch (a few hundred KB) for its next
 * calls, until it ends.  Neither the pool nor the scratch changes any result.
 */
#ifndef ORVADEL_ENGINE_H
#define ORVADEL_ENGINE_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(ORVADEL_ENGINE_BUILDING)
#define ORVADEL_ENGINE_API __declspec(dllexport)
#else
#define ORVADEL_ENGINE_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define ORVADEL_ENGINE_API __attribute__((visibility("default")))
#else
#define ORVADEL_ENGINE_API
#endif

#ifdef __cplusplus
#define ORVADEL_ENGINE_NOEXCEPT noexcept
extern "C" {
#else
#define ORVADEL_ENGINE_NOEXCEPT
#endif

/* ------------------------------------------------------------------------------------
 * Status, warnings and the report of a call
 * ---------------------------------------------------------------------------------- */

typedef enum orvadel_status {
  ORVADEL_OK = 0,
  /* An option out of its set, a NULL pointer with a nonzero count, counts whose product
   * (or an output size) overflows, an output too small, a struct size the engine does
   * not know, an infinite start or step of evenly spaced instants.  report->index is -1.
   * Nothing written. */
  ORVADEL_ERROR_ARGUMENT = 1,
  /* An element outside the domain: a latitude outside [-90, 90], a height outside
   * [-12000, 100000] m, an Earth-fixed point whose distance from the geocentre lies
   * outside [6.0e6, 6.6e6] m, an infinite longitude while latitude and height are not
   * NaN, seconds outside their day, a date outside 1900-2099, or an instant before
   * 1972-01-01 0h UTC (on any scale: no leap-second table reaches further back).
   * report->index names the first offending element: for orvadel_tide_outer the points
   * are checked before the instants and the message says which; for
   * orvadel_tide_pairwise the pair (its point, then its instant).  Nothing written. */
  ORVADEL_ERROR_DOMAIN = 2,
  /* A leap-second list that cannot be read or is not a valid list.  *table is NULL. */
  ORVADEL_ERROR_LEAP_TABLE = 3,
  /* Memory could not be had.  Nothing written.  (When fewer threads can be started
   * than a call would use, it runs on those it has, with the same results.) */
  ORVADEL_ERROR_RESOURCES = 4,
  /* A BLQ file of ocean-loading coefficients that cannot be read or is not valid (the
   * message names the line at fault).  *blq is NULL. */
  ORVADEL_ERROR_BLQ = 5,
  /* An Earth orientation file that cannot be read or is not a valid one (the message
   * names its line and column).  *table is NULL. */
  ORVADEL_ERROR_EOP_TABLE = 6
} orvadel_status;

/* Warnings: bits of orvadel_report.warnings; the call has still computed everything. */
enum {
  /* An instant lies past the leap-second table's expiry: it was converted with the last
   * offset of the table, which a leap second announced since would change. */
  ORVADEL_WARNING_LEAP_TABLE_EXPIRED = 1u,
  /* An instant's Earth orientation was interpolated from predicted days (the P flags of
   * a finals2000A file), which later observations will change. */
  ORVADEL_WARNING_EOP_PREDICTED = 2u
};

/* On success: status ORVADEL_OK, the warnings of the call, index -1, message empty.
 * On failure: no warnings, index as the status says, a message that names the first
 * offending element and quotes its value (shortest round-trip decimal; paths cut to a
 * few dozen characters with every byte outside printable ASCII escaped). */
typedef struct orvadel_report {
  int status;        /* the orvadel_status returned */
  unsigned warnings; /* ORVADEL_WARNING_* bits */
  int64_t index;     /* first offending element (point, instant or pair), or -1 */
  char message[256]; /* NUL-terminated, empty on success; quotes input short and escaped */
} orvadel_report;

/* ------------------------------------------------------------------------------------
 * Leap-second tables: immutable handles, shareable between threads.
 * ---------------------------------------------------------------------------------- */

typedef struct orvadel_leap_table orvadel_leap_table;

/**
 * The built-in table: TAI - UTC from 1972-01-01 (10 s) through the 2017-01-01 leap
 * second (37 s), with the expiry of the newest announcement it was built from.
 * @param[out] table  a new handle; free it with orvadel_leap_table_free.  A NULL table is
 *                    an argument error.
 * Thread-safe.
 */
ORVADEL_ENGINE_API orvadel_status orvadel_leap_table_builtin(
    orvadel_leap_table** table, orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT;

/**
 * Reads an IETF/IERS leap-seconds.list.  A regular file of at most 64 KiB; the #h hash
 * is verified when present, and a list with an expiry line (#@) must have it (a list cut
 * before its end keeps its #@ line); the steps must be +-1 s, dates increasing, the
 * first entry 1972-01-01 at 10 s.
 * @param[in]  path   the file.
 * @param[out] table  a new handle on success, NULL otherwise.
 * @return ORVADEL_ERROR_LEAP_TABLE with a message naming the line on a bad list (the
 *         path quoted, cut and escaped); ORVADEL_ERROR_ARGUMENT for a NULL path or table.
 * Thread-safe.
 */
ORVADEL_ENGINE_API orvadel_status orvadel_leap_table_load(
    const char* path, orvadel_leap_table** table, orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT;

/**
 * The default table: the newer (later expiry) of the built-in table and the system's
 * list /usr/share/zoneinfo/leap-seconds.list when that is present, valid and agrees
 * with every leap second of the built-in table.  The same table the options use when
 * their leap_table is NULL: it is chosen once per process, by the first call that needs
 * it (the list is read then and not again), and kept unchanged to the end.
 * @param[out] table  a new handle (a copy of that table); NULL is an argument error.
 * Thread-safe.
 */
ORVADEL_ENGINE_API orvadel_status orvadel_leap_table_default(
    orvadel_leap_table** table, orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT;

/** Frees a handle from the functions above; NULL is allowed.  No call may be using it. */
ORVADEL_ENGINE_API void orvadel_leap_table_free(orvadel_leap_table* table) ORVADEL_ENGINE_NOEXCEPT;

/**
 * What a table holds.
 * @param[out] expiry_mjd      the day (MJD, UTC) from which the table no longer vouches.
 * @param[out] last_change_mjd the UTC day of its last step.
 * @param[out] tai_minus_utc   TAI - UTC after that step, s.
 * @param[out] source          "built-in" or the path it was read from; lives as long as
 *                             the handle.
 * Any output may be NULL.  A NULL table writes nothing.  A list without an expiry line
 * vouches only for its last entry: its expiry is the day of that entry.
 */
ORVADEL_ENGINE_API void orvadel_leap_table_info(const orvadel_leap_table* table,
                                                int32_t* expiry_mjd, int32_t* last_change_mjd,
                                                double* tai_minus_utc,
                                                const char** source) ORVADEL_ENGINE_NOEXCEPT;

/* ------------------------------------------------------------------------------------
 * BLQ files of ocean-loading coefficients: immutable handles, shareable between threads.
 *
 * A BLQ file as the loading services write it: "$$" comment lines anywhere; per station
 * a name line and six rows of eleven numbers, one column per constituent M2 S2 N2 K2 K1
 * O1 P1 Q1 Mf Mm Ssa: the amplitudes (m) of up, west and south, then their phases
 * (degrees, Greenwich phase lags); "$$ END TABLE" after the last station.  A comment
 * with "lon/lat:" between a station's name and its rows gives the station's position.
 * A duplicate name (trimmed, in any ASCII case), a row of other than eleven numbers, an
 * amplitude outside [0, 1] m, a phase outside [-360, 360] degrees, a block cut short,
 * numbers where a name is due, a name longer than 64 bytes or with a byte outside
 * printable ASCII, a NUL byte and a file without stations are errors that name the line.
 * ---------------------------------------------------------------------------------- */

typedef struct orvadel_blq orvadel_blq;

/**
 * Reads a BLQ file: a regular file of at most 64 MiB.
 * @param[out] blq  a new handle on success, NULL otherwise; free it with orvadel_blq_free.
 * @return ORVADEL_ERROR_BLQ with a message naming the line (or the path, quoted, cut and
 *         escaped, and why it cannot be read); ORVADEL_ERROR_ARGUMENT for a NULL path or
 *         blq.
 * Thread-safe.
 */
ORVADEL_ENGINE_API orvadel_status orvadel_blq_load(const char* path, orvadel_blq** blq,
                                                   orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT;

/** The same from the length bytes at text (no NUL needed; a NULL text with length 0 is an
 * empty text, which has no station). */
ORVADEL_ENGINE_API orvadel_status orvadel_blq_parse(const char* text, size_t length,
                                                    orvadel_blq** blq,
                                                    orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT;

/** Frees a handle; NULL is allowed.  No call may be using it. */
ORVADEL_ENGINE_API void orvadel_blq_free(orvadel_blq* blq) ORVADEL_ENGINE_NOEXCEPT;

/** The number of stations of a handle (0 for NULL). */
ORVADEL_ENGINE_API size_t orvadel_blq_count(const orvadel_blq* blq) ORVADEL_ENGINE_NOEXCEPT;

/**
 * Station `index` (in the file's order) of a handle.
 * @param[out] name          its name, trimmed as written; lives as long as the handle.
 * @param[out] coefficients  its 66 numbers, row after row (the layout of
 *                           orvadel_ocean_loading).
 * @param[out] position      longitude, latitude (degrees) and height (m, 0 when the line
 *                           gives none) of its "lon/lat:" comment, NaN when it has none.
 * Any output may be NULL.
 * @return ORVADEL_ERROR_ARGUMENT for a NULL handle or an index not below the count.
 */
ORVADEL_ENGINE_API orvadel_status
orvadel_blq_station(const orvadel_blq* blq, size_t index, const char** name, double* coefficients,
                    double* position, orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT;

/**
 * The index of the station of a name, matched trimmed and without regard to ASCII case.
 * @return ORVADEL_ERROR_ARGUMENT for a NULL argument or a name of no station of the
 *         handle (the message quotes it, cut and escaped); *index is then not written.
 */
ORVADEL_ENGINE_API orvadel_status orvadel_blq_find(const orvadel_blq* blq, const char* name,
                                                   size_t* index,
                                                   orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT;

/* ------------------------------------------------------------------------------------
 * Options
 * ---------------------------------------------------------------------------------- */

typedef enum orvadel_scale {
  ORVADEL_SCALE_GPS = 0,
  ORVADEL_SCALE_UTC = 1, /* leap seconds at their UTC instant; 23:59:60 is a valid second */
  ORVADEL_SCALE_TAI = 2, /* GPS + 19 s */
  ORVADEL_SCALE_TT = 3   /* TAI + 32.184 s */
} orvadel_scale;

typedef enum orvadel_frame {
  ORVADEL_FRAME_NEU = 0, /* north, east, up at the point */
  ORVADEL_FRAME_XYZ = 1  /* Earth-fixed x, y, z */
} orvadel_frame;

typedef enum orvadel_tide_system {
  ORVADEL_TIDE_FREE = 0, /* conventional tide-free: what the model gives */
  ORVADEL_MEAN_TIDE = 1  /* displacement from the mean-tide position: the permanent
                            deformation taken out (IERS Conventions 2003, 7.1.2) */
} orvadel_tide_system;

typedef enum orvadel_ephemeris {
  ORVADEL_EPHEMERIS_SERIES = 0, /* the low-precision series of sunxyz_ and moonxyz_ */
  ORVADEL_EPHEMERIS_PRECISE = 1 /* geometric geocentric bodies from ERFA (Earth orbit
                                   eraEpv00, Moon eraMoon98), Earth-fixed by the IAU
                                   2006/2000A chain (eraC2t06a), UT1 = UTC + dut1, polar
                                   motion zero; about 75 us an instant against 0.13 us */
} orvadel_ephemeris;

typedef enum orvadel_point_kind {
  ORVADEL_POINTS_GEODETIC = 0, /* latitude, longitude (deg), height (m) on GRS80 */
  ORVADEL_POINTS_XYZ = 1       /* Earth-fixed x, y, z, m */
} orvadel_point_kind;

/* Settings of a call.  Fill with orvadel_options_init, then change fields: size stays
 * what init wrote, so a caller built against an older, smaller struct keeps meaning the
 * same thing when fields are added at the end.  A size the engine does not know is an
 * argument error.  An option outside its set is an argument error too: threads below
 * 0, an enumeration value not listed, a dut1 outside (-0.9, 0.9) s or NaN. */
typedef struct orvadel_options {
  size_t size;                          /* sizeof(orvadel_options), set by init */
  int scale;                            /* orvadel_scale, default GPS */
  int frame;                            /* orvadel_frame, default NEU */
  int tide_system;                      /* orvadel_tide_system, default tide-free */
  int ephemeris;                        /* orvadel_ephemeris, default series */
  int points;                           /* orvadel_point_kind, default geodetic */
  int threads;                          /* 0: all cores (default); 1: the caller's thread;
                                           calls too small to gain run on fewer */
  const orvadel_leap_table* leap_table; /* NULL: the default table */
  double dut1;                          /* UT1 - UTC, s, in (-0.9, 0.9), for the precise
                                           ephemeris; 0;
                                           the series ephemeris takes UTC for UT1, as
                                           sunxyz_ and moonxyz_ do, and ignores it */
} orvadel_options;

/** Fills options with the defaults above.  It writes exactly this layout of the struct,
 * sizeof(orvadel_options) of this header, and will keep doing so: a later layout with
 * more fields comes with a function of its own, so that this one never writes past an
 * older caller's struct. */
ORVADEL_ENGINE_API void orvadel_options_init(orvadel_options* options) ORVADEL_ENGINE_NOEXCEPT;

/* Which displacements a call returns: a bitwise or of these, summed in the order listed
 * (solid + pole + ocean), in the call's frame. */
typedef enum orvadel_component {
  ORVADEL_COMPONENT_SOLID = 1, /* the solid Earth tide: all that orvadel_options gives */
  ORVADEL_COMPONENT_POLE = 2,  /* the solid Earth pole tide: needs options.eop */
  ORVADEL_COMPONENT_OCEAN = 4  /* ocean tide loading: needs options.ocean_loading */
} orvadel_component;

/* Earth orientation parameters (polar motion, UT1 - UTC) by day: immutable once loaded,
 * shareable between threads.
 *
 * Files: the IERS Rapid Service/Prediction Centre's finals2000A (finals2000A.all, .data,
 * .daily: Bulletin A's values with their I/P flags; a day with Bulletin B's values takes
 * those), and the IERS C04 series in the EOP 14 C04 and EOP 20 C04 layouts; the format
 * is told from the content.  Every line is checked; days must follow one another without
 * a gap or a repeat; days before 1972 are left out.  UT1 - UTC is turned into UT1 - TAI
 * with the leap-second table given at loading, so that leap seconds are no step in it.
 *
 * At an instant: x_p, y_p and UT1 - TAI by four-point Lagrange interpolation of the daily
 * values (the IERS's method), the days at 0h UTC, in TAI; UT1 - UTC is UT1 - TAI plus
 * TAI - UTC of the instant.  No sub-daily terms (ocean tides, libration: below 0.6 mas
 * and 0.1 ms, below a micrometre in any displacement here).  The span runs from 0h UTC of
 * the first day to 0h UTC of the last: an instant outside it is a domain error of the
 * calls that need the table (the pole tide; the precise ephemeris, which then takes UT1
 * and the polar motion from it instead of dut1 and zero; the series ephemeris ignores
 * it).  An instant interpolated from a predicted day gets ORVADEL_WARNING_EOP_PREDICTED. */
typedef struct orvadel_eop_table orvadel_eop_table;

typedef enum orvadel_eop_format {
  ORVADEL_EOP_FINALS2000A = 0,
  ORVADEL_EOP_C04_14 = 1, /* EOP 14 C04 */
  ORVADEL_EOP_C04_20 = 2  /* EOP 20 C04 */
} orvadel_eop_format;

/**
 * Reads an EOP file: a regular file of at most 32 MiB.
 * @param[in]  path        the file.
 * @param[in]  leap_table  for UT1 - TAI (NULL: the default table).  A step of UT1 - UTC
 *                         by a second where the table has no leap second is an error.
 * @param[out] table       a new handle on success, NULL otherwise.
 * @return ORVADEL_ERROR_EOP_TABLE with a message naming the path, line and column;
 *         ORVADEL_ERROR_ARGUMENT for a NULL path or table.
 * Thread-safe.
 */
ORVADEL_ENGINE_API orvadel_status
orvadel_eop_table_load(const char* path, const orvadel_leap_table* leap_table,
                       orvadel_eop_table** table, orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT;

/**
 * The same from text in memory (size bytes, at most 32 MiB; NUL bytes are faults).
 * @param[in] name  what messages and orvadel_eop_table_info call it (NULL: "memory").
 */
ORVADEL_ENGINE_API orvadel_status orvadel_eop_table_from_text(
    const char* text, size_t size, const char* name, const orvadel_leap_table* leap_table,
    orvadel_eop_table** table, orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT;

/** Frees a handle; NULL is allowed.  No call may be using it. */
ORVADEL_ENGINE_API void orvadel_eop_table_free(orvadel_eop_table* table) ORVADEL_ENGINE_NOEXCEPT;

/**
 * What a table holds.
 * @param[out] first_mjd, last_mjd  its first and last UTC days.
 * @param[out] first_predicted_mjd  its first predicted day; last_mjd + 1 when none is.
 * @param[out] format               an orvadel_eop_format.
 * @param[out] source               the path or name it was read from; lives as long as
 *                                  the handle.
 * Any output may be NULL.  A NULL table writes nothing.
 */
ORVADEL_ENGINE_API void orvadel_eop_table_info(const orvadel_eop_table* table, int32_t* first_mjd,
                                               int32_t* last_mjd, int32_t* first_predicted_mjd,
                                               int* format,
                                               const char** source) ORVADEL_ENGINE_NOEXCEPT;

/* Ocean-loading coefficients of a call's points, one station per point. */
typedef struct orvadel_ocean_loading {
  size_t count;               /* the call's point count */
  const double* coefficients; /* count x 66: per station the six rows of eleven of its
                                 BLQ block (M2 S2 N2 K2 K1 O1 P1 Q1 Mf Mm Ssa): amplitudes
                                 (m) of up, west and south, then their phases (deg,
                                 Greenwich phase lags) of up, west and south */
} orvadel_ocean_loading;

/* The second layout of a call's settings: orvadel_options and what came after it.  Pass
 * &options.base wherever a call takes const orvadel_options*: the engine tells the two
 * layouts apart by base.size.  Fill with orvadel_options_v2_init, then change fields. */
typedef struct orvadel_options_v2 {
  orvadel_options base;         /* the first layout; base.size = sizeof(orvadel_options_v2) */
  int components;               /* bitwise or of orvadel_component, default SOLID; 0 or a bit
                                   not listed is an argument error */
  const orvadel_eop_table* eop; /* NULL (default): none */
  const orvadel_ocean_loading* ocean_loading; /* NULL (default): none */
} orvadel_options_v2;

/** Fills options with the defaults: those of orvadel_options_init in base (but
 * base.size), the solid tide alone, no Earth orientation and no ocean loading. */
ORVADEL_ENGINE_API void orvadel_options_v2_init(orvadel_options_v2* options)
    ORVADEL_ENGINE_NOEXCEPT;

/* ------------------------------------------------------------------------------------
 * Points and instants
 * ---------------------------------------------------------------------------------- */

/* count points; a, b, c are latitude (deg), longitude (deg) and height (m), or x, y, z
 * (m) with ORVADEL_POINTS_XYZ.  c may be NULL for geodetic points: height 0.
 *
 * A geodetic longitude is reduced by fmod(longitude, 360), which is exact, before it
 * is turned into radians (division by 180/pi): a longitude and its reduction give the
 * same station.  An Earth-fixed point is the station itself; its local frame (north,
 * east, up) comes from its geodetic latitude and longitude on GRS80.  The tide's
 * latitude dependence and the mean-tide correction take the geocentric latitude of the
 * station, as the model does. */
typedef struct orvadel_points {
  size_t count;
  const double* a;
  const double* b;
  const double* c;
} orvadel_points;

/* Points as an array of up to ORVADEL_MAX_DIMENSIONS dimensions (numpy's layout), for a
 * grid or any broadcast without copying its coordinates: point i is the element whose
 * index (i_0, ..., i_{ndim-1}) has flat index i in C order (the last index varies
 * fastest), and its coordinate a lies at the byte address (char*)a + i_0 a_strides[0] +
 * ... + i_{ndim-1} a_strides[ndim-1]; likewise b and c.  A stride of 0 repeats a value
 * along its dimension: latitudes lat[j] and longitudes lon[k] of a grid are shape
 * {nlat, nlon}, a_strides {8, 0}, b_strides {0, 8}.  Strides may be negative or leave
 * the doubles unaligned.  ndim 0 is a single point.  The number of points is the product
 * of the shape; c, strides and all, as in orvadel_points (NULL: height 0 for geodetic
 * points).  A rank outside [0, ORVADEL_MAX_DIMENSIONS], a product that overflows or
 * strides whose reach overflows the address space are argument errors. */
enum { ORVADEL_MAX_DIMENSIONS = 8 };
typedef struct orvadel_point_array {
  int ndim;
  size_t shape[ORVADEL_MAX_DIMENSIONS];
  const double* a;
  const double* b;
  const double* c;
  ptrdiff_t a_strides[ORVADEL_MAX_DIMENSIONS]; /* bytes */
  ptrdiff_t b_strides[ORVADEL_MAX_DIMENSIONS];
  ptrdiff_t c_strides[ORVADEL_MAX_DIMENSIONS];
} orvadel_point_array;

/* count instants on the options' scale.  Either explicit: mjd[i] and seconds[i], the
 * seconds of that day in [0, 86400] (86400 is the day's end, 24:00), up to 86401 on a
 * UTC day that ends with a leap second (a UTC day that ends with a negative leap second,
 * which a list may hold, has no reading from 86399 s up to its end, 86400: such seconds
 * are a domain error in either form); or, with mjd and seconds both NULL, evenly
 * spaced: instant k is start_mjd and start_seconds + k * step_seconds, carried into the
 * following (or, going back, preceding) days by whole days of 86400 s (on the UTC scale
 * the label 23:59:60 is then never produced: the step is in seconds of the day's
 * label).  k * step_seconds and its sum with start_seconds are rounded as written; an
 * infinite start_seconds or step_seconds is an argument error, a NaN one makes every
 * instant NaN.  Both forms give the same bits for the same (day, seconds).
 *
 * Every instant is converted to a GPS day and seconds in [0, 86400) before the model
 * sees it: 24:00 of a day and 0h of the next are the same instant and give the same
 * bits, and so do the labels of one instant on different scales whenever the offsets
 * between them (19 s for TAI, 51.184 s for TT, the leap seconds for UTC) add without
 * rounding.  GPS - UTC, for the sidereal angle, changes at the exact UTC instant of
 * each leap second: 23:59:60 still has the offset of the day it ends. */
typedef struct orvadel_instants {
  size_t count;
  const int32_t* mjd;
  const double* seconds;
  int32_t start_mjd;
  double start_seconds;
  double step_seconds;
} orvadel_instants;

/**
 * Explicit instants of counts of a fixed tick from 1970-01-01 0h: Unix time, numpy's
 * datetime64, the time columns of many file formats.  Count k stands for counts[k] *
 * numerator / denominator seconds from 0h of 1970-01-01 of the scale the counts are on
 * (days of 86400 s: on the UTC scale such counts, like Unix time, have no reading for a
 * leap second).  It becomes the day number mjd[k] and the seconds seconds[k] in [0,
 * 86400) of that day, split exactly; the seconds are the exact remainder divided once by
 * the denominator, correctly rounded, for a denominator up to 10^9 (ticks down to the
 * nanosecond; beyond, the whole seconds plus the rounded fraction, and a remainder that
 * rounds to 86400 is 0h of the next day).  INT64_MIN, numpy's NaT, gives
 * day 51544 and a NaN second, which the tide turns into NaN in that element.
 * @param[in]  options      threads only (NULL: all cores); the rest plays no part.
 * @param[in]  counts       count values (NULL only with count 0).
 * @param      numerator, denominator  the tick in seconds, each at least 1: (1, 1) for
 *             seconds, (1, 1000000000) for nanoseconds, (60, 1) for minutes, (1, 100)
 *             for ticks of 10 ms.  Anything else is an argument error.
 * @param[out] mjd, seconds count values each; out_count is the number each holds.
 * @return ORVADEL_ERROR_DOMAIN for a count whose day does not fit 32 bits (report->index
 *         names the first); nothing written then.
 * Thread-safe.
 */
ORVADEL_ENGINE_API orvadel_status
orvadel_instants_from_counts(const orvadel_options* options, const int64_t* counts, size_t count,
                             int64_t numerator, int64_t denominator, int32_t* mjd, double* seconds,
                             size_t out_count, orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT;

/* ------------------------------------------------------------------------------------
 * The tide
 * ---------------------------------------------------------------------------------- */

/**
 * Every point at every instant: a grid (one instant), a station series (one point), a
 * stack (both).
 * @param[in]  options   settings (NULL: the defaults).
 * @param[in]  points, instants
 * @param[out] out       points.count * instants.count * 3 doubles, points-major: the
 *                       displacement of point i at instant j is out[(i*instants.count + j)*3
 *                       + k], k = 0, 1, 2 for north, east, up (or x, y, z), metres.
 * @param[in]  out_count the number of doubles out holds; too few is an argument error.
 * (orvadel_tide_outer_into writes any other layout: time-major, planes, padded rows.)
 * Thread-safe; splits large calls over options->threads threads.  Forms each point's
 * station once and each instant's Sun, Moon and tide terms once, the latter a block of
 * instants at a time: besides out, each thread of the call uses a bounded scratch for
 * the points and instants of a block, made by the thread's first call and kept for its
 * next ones, never memory proportional to the product.
 * Mean tide: the permanent deformation of IERS Conventions (2003), 7.1.2 (radial
 * (-0.1206 + 0.0001 P2) P2 m, north (-0.0252 - 0.0001 P2) sin 2phi m, P2 = (3 sin^2 phi
 * - 1)/2) subtracted from the tide-free displacement.
 */
ORVADEL_ENGINE_API orvadel_status orvadel_tide_outer(
    const orvadel_options* options, const orvadel_points* points, const orvadel_instants* instants,
    double* out, size_t out_count, orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT;

/**
 * orvadel_tide_outer of the points of an array (orvadel_point_array), in the order of
 * their flat indices: the same bits as orvadel_tide_outer of the same coordinates in
 * plain arrays, with nothing copied but a chunk at a time.
 */
ORVADEL_ENGINE_API orvadel_status
orvadel_tide_outer_array(const orvadel_options* options, const orvadel_point_array* points,
                         const orvadel_instants* instants, double* out, size_t out_count,
                         orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT;

/**
 * Point i at instant i: a track.  points.count must equal instants.count.
 * @param[out] out  3 doubles per pair: out[i*3 + k].
 * Otherwise as orvadel_tide_outer.
 */
ORVADEL_ENGINE_API orvadel_status orvadel_tide_pairwise(
    const orvadel_options* options, const orvadel_points* points, const orvadel_instants* instants,
    double* out, size_t out_count, orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT;

/* Instants as counts of a tick from 1970-01-01 0h of the options' scale (numpy's
 * datetime64, Unix time): instant k is counts[k] * numerator / denominator s, split as
 * orvadel_instants_from_counts splits it (INT64_MIN, NaT, a NaN instant). */
typedef struct orvadel_tick_instants {
  size_t count;
  const int64_t* counts; /* NULL only with count 0 */
  int64_t numerator;     /* the tick in seconds, each at least 1: (1, 1000000000) for ns */
  int64_t denominator;
} orvadel_tick_instants;

/**
 * orvadel_tide_pairwise of instants given as counts of a tick: the same bits as that call
 * on the day numbers and seconds of orvadel_instants_from_counts, without forming them
 * first.  A count whose day does not fit 32 bits is a domain error of its pair.
 */
ORVADEL_ENGINE_API orvadel_status
orvadel_tide_pairwise_ticks(const orvadel_options* options, const orvadel_points* points,
                            const orvadel_tick_instants* instants, double* out, size_t out_count,
                            orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT;

/* Where the _into calls below write, as a strided array in bytes (numpy's layout, any
 * order): component k (0, 1, 2: north, east, up, or x, y, z) of the element of point i
 * at instant j lies at the byte address
 *     (char*)buffer + offset + i point_stride + j instant_stride + k component_stride
 * and pair m of the pairwise calls is the element (m, m): its component k at
 * (char*)buffer + offset + m (point_stride + instant_stride) + k component_stride (a track
 * in rows of three: point_stride 24, instant_stride 0).  The contiguous output of
 * orvadel_tide_outer is component_stride 8, instant_stride 24, point_stride 24 *
 * instants.count; its time-major transpose instant_stride 24 * point count, point_stride
 * 24; separate planes of north, east and up (component_stride the size of a plane) are
 * as good.  Strides may be negative.  Every element written lies within the buffer_bytes
 * bytes from buffer, each double at an address and with strides that are multiples of 8
 * (a double's size), and no two overlap: the strides of the dimensions that have more
 * than one index (components, instants, points; for pairs, components and pairs), taken
 * in order of their magnitude, each at least 8 and at least the reach of the smaller
 * ones (the sum of |stride| (extent - 1) over them, plus 8).  Anything else is an
 * argument error that names the fault, with nothing written; a call with no element to
 * write checks only size.  The layout changes no bits: every element is the one
 * orvadel_tide_outer (orvadel_tide_pairwise) writes for the same arguments.
 * Set size to sizeof(orvadel_output); a size the engine does not know is an argument
 * error. */
typedef struct orvadel_output {
  size_t size;                /* sizeof(orvadel_output) */
  void* buffer;               /* the memory the results go to */
  size_t buffer_bytes;        /* its length, bytes */
  ptrdiff_t offset;           /* bytes from buffer to component 0 of element (0, 0) */
  ptrdiff_t component_stride; /* bytes */
  ptrdiff_t instant_stride;   /* bytes */
  ptrdiff_t point_stride;     /* bytes */
} orvadel_output;

/**
 * orvadel_tide_outer, orvadel_tide_outer_array, orvadel_tide_pairwise and
 * orvadel_tide_pairwise_ticks writing to the layout of out (orvadel_output) in place of a
 * contiguous array: the same checks, the same refusals of points and instants, the same
 * bits in every element.  A NULL out is an argument error.
 */
ORVADEL_ENGINE_API orvadel_status orvadel_tide_outer_into(
    const orvadel_options* options, const orvadel_points* points, const orvadel_instants* instants,
    const orvadel_output* out, orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT;
ORVADEL_ENGINE_API orvadel_status
orvadel_tide_outer_array_into(const orvadel_options* options, const orvadel_point_array* points,
                              const orvadel_instants* instants, const orvadel_output* out,
                              orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT;
ORVADEL_ENGINE_API orvadel_status orvadel_tide_pairwise_into(
    const orvadel_options* options, const orvadel_points* points, const orvadel_instants* instants,
    const orvadel_output* out, orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT;
ORVADEL_ENGINE_API orvadel_status
orvadel_tide_pairwise_ticks_into(const orvadel_options* options, const orvadel_points* points,
                                 const orvadel_tick_instants* instants, const orvadel_output* out,
                                 orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT;

/**
 * Ocean tide loading alone (no solid tide) of stations given with their BLQ coefficients,
 * every point at every instant (_outer) or point k at instant k (_pairwise), to the
 * layout of out (orvadel_output, as orvadel_tide_outer_into and
 * orvadel_tide_pairwise_into take it), in the options' frame: the BLQ's up, west and
 * south turned to north, east and up, and to Earth-fixed x, y, z at the point for
 * ORVADEL_FRAME_XYZ.  The conventional method of the IERS Conventions (2010), 7.1.2: the
 * admittances at the 11 BLQ constituents interpolated across frequency (splines of their
 * real and imaginary parts within each band) to 342 constituent tides, summed with their
 * Doodson arguments; within 0.5 um of the published case of Onsala (2009-06-25).  The
 * arguments take the instant on the UTC scale (whatever the options' scale), as that case
 * does.
 * @param coefficients  points.count x 66 doubles: per point its station's BLQ block, six
 *                      rows of eleven (M2 S2 N2 K2 K1 O1 P1 Q1 Mf Mm Ssa): amplitudes (m)
 *                      of up, west, south, then their phases (degrees, Greenwich phase
 *                      lags); orvadel_blq_station gives them from a file.  An amplitude
 *                      outside [0, 1] m or a phase outside [-360, 360] degrees (NaN
 *                      too) is an argument error naming the station (report->index).
 * Points and instants are checked as the tide calls check them; a NaN coordinate or
 * instant gives NaN in its elements.  The same station at the same instant gives the same
 * bits in every call, shape, position and thread count.
 */
ORVADEL_ENGINE_API orvadel_status orvadel_ocean_loading_outer_into(
    const orvadel_options* options, const orvadel_points* points, const double* coefficients,
    const orvadel_instants* instants, const orvadel_output* out,
    orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT;
ORVADEL_ENGINE_API orvadel_status orvadel_ocean_loading_pairwise_into(
    const orvadel_options* options, const orvadel_points* points, const double* coefficients,
    const orvadel_instants* instants, const orvadel_output* out,
    orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT;

/**
 * The Earth-fixed Sun and Moon (m) at each instant, of the options' ephemeris, each
 * formed exactly at its instant.  With the precise ephemeris these are the very bodies
 * the tide takes.  With the series they are those of sunxyz_ and moonxyz_, turned by the
 * sidereal angle with the options' leap seconds, while the tide takes the slowly varying
 * part of them (the celestial Sun, the sum of the Moon's longitude terms and its
 * distances from the ecliptic's axis and plane) from Chebyshev series over each quarter
 * of a GPS day, exact at their nodes, and turns them by the same angle.  The bodies the
 * tide so uses differ from these by at most 0.066 m for the Sun (4.5e-13 of its
 * distance) and 1.0 mm for the Moon (2.5e-12 of its distance), as measured every 97 s
 * from 1972 through 2099, which moves the displacement by less than 1e-12 m.
 * @param[out] sun, moon  3 doubles per instant each (either may be NULL); out_count is
 *             the number of doubles each holds.
 * The options' frame, points and tide_system play no part.
 */
ORVADEL_ENGINE_API orvadel_status orvadel_sun_moon(const orvadel_options* options,
                                                   const orvadel_instants* instants, double* sun,
                                                   double* moon, size_t out_count,
                                                   orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT;

/**
 * Earth orientation at each instant (of the options' scale, through the options' leap
 * table) from table, as the tide calls take it: x_p and y_p (arcsec) and UT1 - UTC (s;
 * UT1 - TAI interpolated, plus TAI - UTC of the instant: during a leap second the offset
 * of the day it ends).  Any output may be NULL; one given holds out_count doubles, at
 * least one per instant.  A NaN instant gives NaN.
 * @return ORVADEL_ERROR_DOMAIN for an instant outside the table's span (report->index
 *         names the first), with the warning ORVADEL_WARNING_EOP_PREDICTED otherwise when
 *         an instant takes predicted days; ORVADEL_ERROR_ARGUMENT for a NULL table.
 */
ORVADEL_ENGINE_API orvadel_status orvadel_eop_values(
    const orvadel_options* options, const orvadel_eop_table* table,
    const orvadel_instants* instants, double* x_p, double* y_p, double* ut1_minus_utc,
    size_t out_count, orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT;

/**
 * GPS - UTC (s) at each instant of the options' scale, through the options' table: the
 * leap seconds the sidereal angle takes.
 * @param[out] out  one double per instant.
 */
ORVADEL_ENGINE_API orvadel_status
orvadel_gps_minus_utc(const orvadel_options* options, const orvadel_instants* instants, double* out,
                      size_t out_count, orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT;

/**
 * The Greenwich sidereal angle (rad, in [0, 2 pi]) at each instant of the options' scale:
 * the linear mean sidereal time, UTC standing in for UT1, that the series' Sun and Moon
 * turn by; getghar_'s angle, with GPS - UTC taken at the instant through the options'
 * table (orvadel_gps_minus_utc) instead of liborvadel's table through its reference day.
 * The options' ephemeris, dut1, frame, points and tide_system play no part.
 * @param[out] out  one double per instant; NaN for a NaN instant.
 */
ORVADEL_ENGINE_API orvadel_status orvadel_sidereal_angle(
    const orvadel_options* options, const orvadel_instants* instants, double* out, size_t out_count,
    orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT;

/* ------------------------------------------------------------------------------------
 * Facts of the interface: the domain, the time scales, dates and instants written as
 * text, the sizes of the structs.  For hosts that check or explain input before a call
 * and for bindings that mirror the structs; none of these keeps or reads any state.
 * ---------------------------------------------------------------------------------- */

/* The bounds of the domain that ORVADEL_ERROR_DOMAIN and the options refer to. */
typedef struct orvadel_limits {
  double min_latitude, max_latitude; /* -90 and 90 degrees, both allowed */
  double min_height, max_height;     /* -12000 and 100000 m (ellipsoidal), both allowed */
  double min_geocentric_distance;    /* 6.0e6 m: an Earth-fixed point's distance from the */
  double max_geocentric_distance;    /* geocentre lies within [6.0e6, 6.6e6] */
  double max_abs_dut1;               /* 0.9 s: options.dut1 lies within (-0.9, 0.9) */
  int32_t first_mjd;                 /* 41317, 1972-01-01: no instant before its 0h UTC */
  int32_t last_mjd;                  /* 88068, 2099-12-31: the last day on any scale (its */
                                     /* 24:00 is also written as 88069 at 0 s) */
  int32_t first_year, last_year;     /* 1972 and 2099: the years orvadel_parse_instant reads */
  int32_t first_date_mjd;            /* 15079 and 88127 (1900-03-01, 2100-02-28): the day */
  int32_t last_date_mjd;             /* numbers of orvadel_mjd_of_date, orvadel_date_of_mjd */
  double min_incidence;              /* 0 and 90 degrees: a radar line of sight's incidence */
  double max_incidence;              /* from the vertical lies within [0, 90) */
} orvadel_limits;

/** Fills limits (NULL: nothing written). */
ORVADEL_ENGINE_API void orvadel_limits_get(orvadel_limits* limits) ORVADEL_ENGINE_NOEXCEPT;

/**
 * Checks one point against the domain as the tide calls do, on the options' point kind
 * (NULL: the defaults): coordinates a, b, c as in orvadel_points (c is the height, 0 when
 * none is given).
 * @return ORVADEL_ERROR_DOMAIN when the tide calls would refuse it, report->index then
 *         naming the coordinate at fault: 0, 1 or 2 for a, b or c, 3 for an Earth-fixed
 *         point's distance from the geocentre; the message is the tide calls' without
 *         the element's number ("latitude 91 outside [-90, 90] degrees").
 */
ORVADEL_ENGINE_API orvadel_status orvadel_check_point(const orvadel_options* options, double a,
                                                      double b, double c, orvadel_report* report)
    ORVADEL_ENGINE_NOEXCEPT;

/**
 * Checks one instant (day number, seconds of that day on the options' scale, through the
 * options' leap-second table) as the tide calls do.
 * @return ORVADEL_ERROR_DOMAIN when they would refuse it (report->index 0), with their
 *         message without the element's number; ORVADEL_OK with the warning
 *         ORVADEL_WARNING_LEAP_TABLE_EXPIRED past the table's expiry.
 */
ORVADEL_ENGINE_API orvadel_status orvadel_check_instant(const orvadel_options* options, int32_t mjd,
                                                        double seconds, orvadel_report* report)
    ORVADEL_ENGINE_NOEXCEPT;

/* The time scales: orvadel_scale codes 0 to orvadel_scale_count() - 1. */
ORVADEL_ENGINE_API int orvadel_scale_count(void) ORVADEL_ENGINE_NOEXCEPT;

/** The name of a scale as messages write it, "GPS", "UTC", "TAI" or "TT"; NULL for a code
 * that is no orvadel_scale.  The string is static. */
ORVADEL_ENGINE_API const char* orvadel_scale_name(int scale) ORVADEL_ENGINE_NOEXCEPT;

/**
 * The scale of a name, in any case ("utc", "UTC", "Utc").
 * @param[out] scale  the orvadel_scale code.
 * @return ORVADEL_ERROR_ARGUMENT for a NULL name or scale, or a name of no scale (the
 *         message quotes it and lists the names: "scale 'ut1' is not one of gps, utc,
 *         tai, tt").
 */
ORVADEL_ENGINE_API orvadel_status orvadel_scale_from_name(
    const char* name, int* scale, orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT;

/**
 * The day number (MJD) of a date of the Gregorian calendar, from 1900-03-01 through
 * 2100-02-28 (15079 to 88127): the calendar of the rest of the interface, which agrees
 * with the Gregorian one over that span.
 * @return ORVADEL_ERROR_DOMAIN (report->index 0) for fields that name no date ("February
 *         2015 has 28 days") or a date outside the span; ORVADEL_ERROR_ARGUMENT for a NULL
 *         mjd.  Nothing written then.
 */
ORVADEL_ENGINE_API orvadel_status orvadel_mjd_of_date(int32_t year, int32_t month, int32_t day,
                                                      int32_t* mjd, orvadel_report* report)
    ORVADEL_ENGINE_NOEXCEPT;

/**
 * The Gregorian date of a day number from 15079 through 88127.
 * @return ORVADEL_ERROR_DOMAIN (report->index 0) for another day; ORVADEL_ERROR_ARGUMENT
 *         for a NULL output.  Nothing written then.
 */
ORVADEL_ENGINE_API orvadel_status orvadel_date_of_mjd(int32_t mjd, int32_t* year, int32_t* month,
                                                      int32_t* day, orvadel_report* report)
    ORVADEL_ENGINE_NOEXCEPT;

/**
 * An instant written in ISO 8601, or as a count, on the options' scale (NULL: the
 * defaults, GPS):
 *   YYYY-MM-DD                    0h of that day;
 *   YYYY-MM-DDThh:mm[:ss[.f...]]  a space may stand for the T, a comma for the point;
 *   ...Z, ...+hh:mm, ...-hhmm     a zone, on the UTC scale alone: the instant moved to
 *                                 UTC by its offset;
 *   \@SECONDS[.f...]              Unix time, on the UTC scale alone: seconds since
 *                                 1970-01-01 0h UTC in days of 86400 s (no reading for
 *                                 23:59:60, as Unix time has none);
 *   WEEK:SECONDS[.f...]           a GPS week, the full count from 1980-01-06 (not
 *                                 modulo 1024; three digits at least, 012 for week
 *                                 12, so that hh:mm is never one), and the seconds
 *                                 of that week below 604800, on the GPS scale alone.
 * orvadel_instant_text_scale says which scale a text's form needs.  The counts fall on
 * days of the same years as the dates.
 * A Gregorian date of the years 1972 through 2099, hours 00 to 23; 24:00 (24:00:00, any
 * zero decimals) is the day's end and reads as 0h of the next day, which on a UTC day
 * ending with a leap second lies after 23:59:60.  Second 60 is read on the UTC scale at
 * 23:59 UTC of a day that ends with a leap second of the options' table.  Nothing around
 * the text (no spaces).  The seconds are hour * 3600 + minute * 60 + second of the day
 * (the zone's) as the text writes them, rounded once to the nearest double: the same
 * bits as the same instant given as day and seconds.
 * @param[out] mjd, seconds  the instant as orvadel_instants takes it: seconds in [0,
 *             86400), up to 86401 within a leap second.
 * @return ORVADEL_ERROR_DOMAIN (report->index 0) for text that is no such instant, with a
 *         message that quotes the text and says why ("'2015-02-29': February 2015 has 28
 *         days"); ORVADEL_ERROR_ARGUMENT for a NULL text or output or bad options.
 *         Nothing written then.  The instant itself is checked by the tide calls (a UTC
 *         instant before 1972-01-01 0h, for one, written on another scale).
 */
ORVADEL_ENGINE_API orvadel_status
orvadel_parse_instant(const orvadel_options* options, const char* text, int32_t* mjd,
                      double* seconds, orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT;

/** The scale that the form of an instant's text names, by its shape as
 * orvadel_parse_instant reads it: ORVADEL_SCALE_UTC for a time with a zone (Z, +hh:mm)
 * or a Unix time (\@SECONDS), ORVADEL_SCALE_GPS for a GPS week and second
 * (WEEK:SECONDS); -1 for a form read on any scale (a date, a time without a zone), for
 * text of no form and for NULL.  Text of a form with a scale is read on that scale
 * alone: a caller whose user named no scale may take it from the text. */
ORVADEL_ENGINE_API int orvadel_instant_text_scale(const char* text) ORVADEL_ENGINE_NOEXCEPT;

/* The structs of this header, for bindings that mirror them to check their layout. */
typedef enum orvadel_struct_kind {
  ORVADEL_STRUCT_REPORT = 0,
  ORVADEL_STRUCT_OPTIONS = 1,
  ORVADEL_STRUCT_POINTS = 2,
  ORVADEL_STRUCT_POINT_ARRAY = 3,
  ORVADEL_STRUCT_INSTANTS = 4,
  ORVADEL_STRUCT_TICK_INSTANTS = 5,
  ORVADEL_STRUCT_LIMITS = 6,
  ORVADEL_STRUCT_OUTPUT = 7
} orvadel_struct_kind;

/** sizeof the struct of an orvadel_struct_kind as the engine was built; 0 for another
 * value. */
ORVADEL_ENGINE_API size_t orvadel_struct_size(int kind) ORVADEL_ENGINE_NOEXCEPT;

/** The release, "MAJOR.MINOR.PATCH". */
ORVADEL_ENGINE_API const char* orvadel_engine_version(void) ORVADEL_ENGINE_NOEXCEPT;

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* ORVADEL_ENGINE_H */
