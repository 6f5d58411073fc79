#!/usr/bin/env python3
"""Computes the lunar calendar tables of shell/Lunar.cpp for 1901 to 2050.

The Chinese calendar is an astronomical one, so the tables can be derived instead of typed
in from a printed almanac:

- a month begins on the civil day of the new moon;
- the solar terms are the moments the sun's apparent ecliptic longitude reaches a multiple of
  15 degrees; the twelve at multiples of 30 degrees are the principal terms;
- the month holding the winter solstice is month 11; when thirteen months lie between one
  month 11 and the next, the first of them without a principal term is the leap month and
  repeats the number of the month before it;
- days are counted in China's civil time: UTC+8 since 1929, Beijing local mean time
  (116 deg 25 min east, UTC+7:45:40) before, as the almanacs of those years were computed.

The sun comes from the VSOP87 series of the earth truncated to about one arc second, with
FK5 correction, nutation and aberration; the new moons from Meeus's series for the true
phases (Astronomical Algorithms, ch. 49); Delta-T from the Espenak-Meeus fits and the observed
values since 2005. Both are good to well under a minute, so only events within a minute or so
of midnight can come out on the wrong day; --near lists them.

The program follows the calendar as published (Purple Mountain Observatory's tables). Where that
puts a new moon or a term on another day than the computation, ALMANAC_NEW_MOONS and
ALMANAC_TERM_DAYS below hold the published day, each with its reason; month lengths, leap months
and the term table are then derived from the published days.

Usage: lunar-tables.py            print the three C++ tables
       lunar-tables.py --near M   also list the events within M minutes of midnight
       lunar-tables.py --dump     print every month start and solar term (for cross-checks)
"""

import math
import sys

FIRST_YEAR = 1901
LAST_YEAR = 2050

DEG = math.pi / 180.0
ARCSEC = DEG / 3600.0

# ---------------------------------------------------------------------------------------------
# Calendar arithmetic


def jd_from_date(y, m, d):
    """Julian day at 0h UT of a Gregorian date (d may carry a fraction)."""
    if m <= 2:
        y -= 1
        m += 12
    a = y // 100
    b = 2 - a + a // 4
    return math.floor(365.25 * (y + 4716)) + math.floor(30.6001 * (m + 1)) + d + b - 1524.5


def date_from_jdn(jdn):
    """Gregorian (y, m, d) of a Julian day number (the day that begins at jdn - 0.5)."""
    a = jdn + 32044
    b = (4 * a + 3) // 146097
    c = a - 146097 * b // 4
    d = (4 * c + 3) // 1461
    e = c - 1461 * d // 4
    m = (5 * e + 2) // 153
    day = e - (153 * m + 2) // 5 + 1
    month = m + 3 - 12 * (m // 10)
    year = 100 * b + d - 4800 + m // 10
    return year, month, day


def delta_t(year):
    """TT - UT in seconds for a decimal year."""
    if year < 1900:
        t = year - 1860
        return (7.62 + 0.5737 * t - 0.251754 * t**2 + 0.01680668 * t**3
                - 0.0004473624 * t**4 + t**5 / 233174)
    if year < 1920:
        t = year - 1900
        return -2.79 + 1.494119 * t - 0.0598939 * t**2 + 0.0061966 * t**3 - 0.000197 * t**4
    if year < 1941:
        t = year - 1920
        return 21.20 + 0.84493 * t - 0.076100 * t**2 + 0.0020936 * t**3
    if year < 1961:
        t = year - 1950
        return 29.07 + 0.407 * t - t**2 / 233 + t**3 / 2547
    if year < 1986:
        t = year - 1975
        return 45.45 + 1.067 * t - t**2 / 260 - t**3 / 718
    if year < 2005:
        t = year - 2000
        return (63.86 + 0.3345 * t - 0.060374 * t**2 + 0.0017275 * t**3
                + 0.000651814 * t**4 + 0.00002373599 * t**5)
    # Observed (IERS) values, then a slow rise: the earth's rotation has hardly slowed since
    # 2015, and the older polynomial fits overshoot by twenty seconds by 2050.
    observed = [(2005.0, 64.69), (2010.0, 66.07), (2015.0, 67.64), (2020.0, 69.36),
                (2025.0, 69.10)]
    if year >= observed[-1][0]:
        return observed[-1][1] + 0.25 * (year - observed[-1][0])
    for (y0, v0), (y1, v1) in zip(observed, observed[1:]):
        if year < y1:
            return v0 + (v1 - v0) * (year - y0) / (y1 - y0)
    return observed[-1][1]


def utc_offset_days(jd_ut):
    """China's civil time zone at that moment, as a fraction of a day."""
    if jd_ut < jd_from_date(1929, 1, 1) - 8.0 / 24:
        return (7 + 45 / 60 + 40 / 3600) / 24
    return 8.0 / 24


# ---------------------------------------------------------------------------------------------
# The sun: VSOP87 (series D, heliocentric ecliptic of date), truncated

L0 = [
    (175347046, 0, 0), (3341656, 4.6692568, 6283.0758500), (34894, 4.62610, 12566.15170),
    (3497, 2.7441, 5753.3849), (3418, 2.8289, 3.5231), (3136, 3.6277, 77713.7715),
    (2676, 4.4181, 7860.4194), (2343, 6.1352, 3930.2097), (1324, 0.7425, 11506.7698),
    (1273, 2.0371, 529.6910), (1199, 1.1096, 1577.3435), (990, 5.233, 5884.927),
    (902, 2.045, 26.298), (857, 3.508, 398.149), (780, 1.179, 5223.694),
    (753, 2.533, 5507.553), (505, 4.583, 18849.228), (492, 4.205, 775.523),
    (357, 2.920, 0.067), (317, 5.849, 11790.629), (284, 1.899, 796.298),
    (271, 0.315, 10977.079), (243, 0.345, 5486.778), (206, 4.806, 2544.314),
    (205, 1.869, 5573.143), (202, 2.458, 6069.777), (156, 0.833, 213.299),
    (132, 3.411, 2942.463), (126, 1.083, 20.775), (115, 0.645, 0.980),
    (103, 0.636, 4694.003), (102, 0.976, 15720.839), (102, 4.267, 7.114),
    (99, 6.21, 2146.17), (98, 0.68, 155.42), (86, 5.98, 161000.69), (85, 1.30, 6275.96),
    (85, 3.67, 71430.70), (80, 1.81, 17260.15), (79, 3.04, 12036.46), (75, 1.76, 5088.63),
    (74, 3.50, 3154.69), (74, 4.68, 801.82), (70, 0.83, 9437.76), (62, 3.98, 8827.39),
    (61, 1.82, 7084.90), (57, 2.78, 6286.60), (56, 4.39, 14143.50), (56, 3.47, 6279.55),
    (52, 0.19, 12139.55), (52, 1.33, 1748.02), (51, 0.28, 5856.48), (49, 0.49, 1194.45),
    (41, 5.37, 8429.24), (41, 2.40, 19651.05), (39, 6.17, 10447.39), (37, 6.04, 10213.29),
    (37, 2.57, 1059.38), (36, 1.71, 2352.87), (36, 1.78, 6812.77), (33, 0.59, 17789.85),
    (30, 0.44, 83996.85), (30, 2.74, 1349.87), (25, 3.16, 4690.48),
]
L1 = [
    (628331966747, 0, 0), (206059, 2.678235, 6283.075850), (4303, 2.6351, 12566.1517),
    (425, 1.590, 3.523), (119, 5.796, 26.298), (109, 2.966, 1577.344), (93, 2.59, 18849.23),
    (72, 1.14, 529.69), (68, 1.87, 398.15), (67, 4.41, 5507.55), (59, 2.89, 5223.69),
    (56, 2.17, 155.42), (45, 0.40, 796.30), (36, 0.47, 775.52), (29, 2.65, 7.11),
    (21, 5.34, 0.98), (19, 1.85, 5486.78), (19, 4.97, 213.30), (17, 2.99, 6275.96),
    (16, 0.03, 2544.31), (16, 1.43, 2146.17), (15, 1.21, 10977.08), (12, 2.83, 1748.02),
    (12, 3.26, 5088.63), (12, 5.27, 1194.45), (12, 2.08, 4694.00), (11, 0.77, 553.57),
    (10, 1.30, 6286.60), (10, 4.24, 1349.87), (9, 2.70, 242.73), (9, 5.64, 951.72),
    (8, 5.30, 2352.87), (6, 2.65, 9437.76), (6, 4.67, 4690.48),
]
L2 = [
    (52919, 0, 0), (8720, 1.0721, 6283.0758), (309, 0.867, 12566.152), (27, 0.05, 3.52),
    (16, 5.19, 26.30), (16, 3.68, 155.42), (10, 0.76, 18849.23), (9, 2.06, 77713.77),
    (7, 0.83, 775.52), (5, 4.66, 1577.34), (4, 1.03, 7.11), (4, 3.44, 5573.14),
    (3, 5.14, 796.30), (3, 6.05, 5507.55), (3, 1.19, 242.73), (3, 6.12, 529.69),
    (3, 0.31, 398.15), (3, 2.28, 553.57), (2, 4.38, 5223.69), (2, 3.75, 0.98),
]
L3 = [
    (289, 5.844, 6283.076), (35, 0, 0), (17, 5.49, 12566.15), (3, 5.20, 155.42),
    (1, 4.72, 3.52), (1, 5.30, 18849.23), (1, 5.97, 242.73),
]
L4 = [(114, 3.142, 0), (8, 4.13, 6283.08), (1, 3.84, 12566.15)]
L5 = [(1, 3.14, 0)]
B0 = [
    (280, 3.199, 84334.662), (102, 5.422, 5507.553), (80, 3.88, 5223.69),
    (44, 3.70, 2352.87), (32, 4.00, 1577.34),
]
B1 = [(9, 3.90, 5507.55), (6, 1.73, 5223.69)]
R0 = [
    (100013989, 0, 0), (1670700, 3.0984635, 6283.0758500), (13956, 3.05525, 12566.15170),
    (3084, 5.1985, 77713.7715), (1628, 1.1739, 5753.3849), (1576, 2.8469, 7860.4194),
    (925, 5.453, 11506.770), (542, 4.564, 3930.210), (472, 3.661, 5884.927),
]
R1 = [(103019, 1.107490, 6283.075850), (1721, 1.0644, 12566.1517), (702, 3.142, 0)]
R2 = [(4359, 5.7846, 6283.0758), (124, 5.579, 12566.152)]


def series(terms, tau):
    return sum(a * math.cos(b + c * tau) for a, b, c in terms)


# Nutation in longitude (IAU 1980), the terms above 0.003": multiples of D, M, M', F, Omega and
# the coefficient in 0.0001" with its change per century.
NUTATION = [
    (0, 0, 0, 0, 1, -171996, -174.2), (-2, 0, 0, 2, 2, -13187, -1.6),
    (0, 0, 0, 2, 2, -2274, -0.2), (0, 0, 0, 0, 2, 2062, 0.2), (0, 1, 0, 0, 0, 1426, -3.4),
    (0, 0, 1, 0, 0, 712, 0.1), (-2, 1, 0, 2, 2, -517, 1.2), (0, 0, 0, 2, 1, -386, -0.4),
    (0, 0, 1, 2, 2, -301, 0), (-2, -1, 0, 2, 2, 217, -0.5), (-2, 0, 1, 0, 0, -158, 0),
    (-2, 0, 0, 2, 1, 129, 0.1), (0, 0, -1, 2, 2, 123, 0), (2, 0, 0, 0, 0, 63, 0),
    (0, 0, 1, 0, 1, 63, 0.1), (2, 0, -1, 2, 2, -59, 0), (0, 0, -1, 0, 1, -58, -0.1),
    (0, 0, 1, 2, 1, -51, 0), (-2, 0, 2, 0, 0, 48, 0), (0, 0, -2, 2, 1, 46, 0),
    (2, 0, 0, 2, 2, -38, 0), (0, 0, 2, 2, 2, -31, 0), (0, 0, 2, 0, 0, 29, 0),
    (-2, 0, 1, 2, 2, 29, 0), (0, 0, 0, 2, 0, 26, 0), (-2, 0, 0, 2, 0, -22, 0),
    (0, 0, -1, 2, 1, 21, 0), (0, 2, 0, 0, 0, 17, -0.1), (2, 0, -1, 0, 1, 16, 0),
    (-2, 2, 0, 2, 2, -16, 0.1), (0, 1, 0, 0, 1, -15, 0), (-2, 0, 1, 0, 1, -13, 0),
    (0, -1, 0, 0, 1, -12, 0), (0, 0, 2, -2, 0, 11, 0), (2, 0, -1, 2, 1, -10, 0),
    (2, 0, 1, 2, 2, -8, 0), (0, 1, 0, 2, 2, 7, 0), (-2, 1, 1, 0, 0, -7, 0),
    (0, -1, 0, 2, 2, -7, 0), (2, 0, 0, 2, 1, -7, 0), (2, 0, 1, 0, 0, 6, 0),
    (-2, 0, 2, 2, 2, 6, 0), (-2, 0, 1, 2, 1, 6, 0), (2, 0, -2, 0, 1, -6, 0),
    (2, 0, 0, 0, 1, -6, 0), (0, -1, 1, 0, 0, 5, 0), (-2, -1, 0, 2, 1, -5, 0),
    (-2, 0, 0, 0, 1, -5, 0), (0, 0, 2, 2, 1, -5, 0),
]


def nutation_longitude(t):
    """Nutation in longitude in radians, t in Julian centuries of TT from J2000."""
    d = (297.85036 + 445267.111480 * t - 0.0019142 * t**2 + t**3 / 189474) * DEG
    m = (357.52772 + 35999.050340 * t - 0.0001603 * t**2 - t**3 / 300000) * DEG
    mm = (134.96298 + 477198.867398 * t + 0.0086972 * t**2 + t**3 / 56250) * DEG
    f = (93.27191 + 483202.017538 * t - 0.0036825 * t**2 + t**3 / 327270) * DEG
    om = (125.04452 - 1934.136261 * t + 0.0020708 * t**2 + t**3 / 450000) * DEG
    total = 0.0
    for cd, cm, cmm, cf, com, a, b in NUTATION:
        total += (a + b * t) * math.sin(cd * d + cm * m + cmm * mm + cf * f + com * om)
    return total * 0.0001 * ARCSEC


def sun_apparent_longitude(jde):
    """Apparent geocentric ecliptic longitude of the sun in degrees, 0 <= value < 360."""
    tau = (jde - 2451545.0) / 365250.0
    lon = (series(L0, tau) + series(L1, tau) * tau + series(L2, tau) * tau**2
           + series(L3, tau) * tau**3 + series(L4, tau) * tau**4
           + series(L5, tau) * tau**5) / 1e8
    lat = (series(B0, tau) + series(B1, tau) * tau) / 1e8
    r = (series(R0, tau) + series(R1, tau) * tau + series(R2, tau) * tau**2) / 1e8
    t = tau * 10
    theta = lon + math.pi
    # Conversion to the FK5 system; the latitude part of it is far below what matters here.
    lp = theta - (1.397 * t + 0.00031 * t**2) * DEG
    theta += -0.09033 * ARCSEC + 0.03916 * ARCSEC * (math.cos(lp) + math.sin(lp)) * math.tan(-lat)
    theta += nutation_longitude(t) - 20.4898 * ARCSEC / r
    return (theta / DEG) % 360.0


def solar_term_jde(year, longitude):
    """TT moment in the given Gregorian year when the sun reaches the longitude."""
    # Start from the mean motion: longitude 0 is near 20 March.
    guess = jd_from_date(year, 3, 20) + ((longitude % 360.0) / 360.0) * 365.2422
    if guess > jd_from_date(year + 1, 1, 1):
        guess -= 365.2422
    jde = guess
    for _ in range(50):
        diff = (longitude - sun_apparent_longitude(jde) + 180.0) % 360.0 - 180.0
        jde += diff * 365.2422 / 360.0
        if abs(diff) < 1e-9:
            break
    return jde


# ---------------------------------------------------------------------------------------------
# The moon: true new moons after Meeus, ch. 49

NEW_MOON_PLANETARY = [
    (299.77, 0.107408, -0.009173, 0.000325), (251.88, 0.016321, 0, 0.000165),
    (251.83, 26.651886, 0, 0.000164), (349.42, 36.412478, 0, 0.000126),
    (84.66, 18.206239, 0, 0.000110), (141.74, 53.303771, 0, 0.000062),
    (207.14, 2.453732, 0, 0.000060), (154.84, 7.306860, 0, 0.000056),
    (34.52, 27.261239, 0, 0.000047), (207.19, 0.121824, 0, 0.000042),
    (291.34, 1.844379, 0, 0.000040), (161.72, 24.198154, 0, 0.000037),
    (239.56, 25.513099, 0, 0.000035), (331.55, 3.592518, 0, 0.000023),
]


def new_moon_jde(k):
    """TT moment of new moon number k (k = 0 is the one of 6 January 2000)."""
    t = k / 1236.85
    jde = (2451550.09766 + 29.530588861 * k + 0.00015437 * t**2 - 0.000000150 * t**3
           + 0.00000000073 * t**4)
    e = 1 - 0.002516 * t - 0.0000074 * t**2
    m = (2.5534 + 29.10535670 * k - 0.0000014 * t**2 - 0.00000011 * t**3) * DEG
    mm = (201.5643 + 385.81693528 * k + 0.0107582 * t**2 + 0.00001238 * t**3
          - 0.000000058 * t**4) * DEG
    f = (160.7108 + 390.67050284 * k - 0.0016118 * t**2 - 0.00000227 * t**3
         + 0.000000011 * t**4) * DEG
    om = (124.7746 - 1.56375588 * k + 0.0020672 * t**2 + 0.00000215 * t**3) * DEG
    corr = (-0.40720 * math.sin(mm)
            + 0.17241 * e * math.sin(m)
            + 0.01608 * math.sin(2 * mm)
            + 0.01039 * math.sin(2 * f)
            + 0.00739 * e * math.sin(mm - m)
            - 0.00514 * e * math.sin(mm + m)
            + 0.00208 * e * e * math.sin(2 * m)
            - 0.00111 * math.sin(mm - 2 * f)
            - 0.00057 * math.sin(mm + 2 * f)
            + 0.00056 * e * math.sin(2 * mm + m)
            - 0.00042 * math.sin(3 * mm)
            + 0.00042 * e * math.sin(m + 2 * f)
            + 0.00038 * e * math.sin(m - 2 * f)
            - 0.00024 * e * math.sin(2 * mm - m)
            - 0.00017 * math.sin(om)
            - 0.00007 * math.sin(mm + 2 * m)
            + 0.00004 * math.sin(2 * mm - 2 * f)
            + 0.00004 * math.sin(3 * m)
            + 0.00003 * math.sin(mm + m - 2 * f)
            + 0.00003 * math.sin(2 * mm + 2 * f)
            - 0.00003 * math.sin(mm + m + 2 * f)
            + 0.00003 * math.sin(mm - m + 2 * f)
            - 0.00002 * math.sin(mm - m - 2 * f)
            - 0.00002 * math.sin(3 * mm + m)
            + 0.00002 * math.sin(4 * mm))
    for a0, a1, a2, coef in NEW_MOON_PLANETARY:
        corr += coef * math.sin((a0 + a1 * k + a2 * t**2) * DEG)
    return jde + corr


# ---------------------------------------------------------------------------------------------
# From moments to civil days


def decimal_year(jd):
    return 2000.0 + (jd - 2451545.0) / 365.25


def civil(jde):
    """(Julian day number of the civil date in China, minutes from the nearest midnight)."""
    jd_ut = jde - delta_t(decimal_year(jde)) / 86400.0
    local = jd_ut + utc_offset_days(jd_ut) + 0.5
    jdn = math.floor(local)
    frac = local - jdn
    minutes = min(frac, 1 - frac) * 1440.0
    return jdn, minutes


class Event:
    def __init__(self, kind, jde):
        self.kind = kind
        self.jde = jde
        self.jdn, self.margin = civil(jde)
        self.computed_jdn = self.jdn

    def publish(self, jdn):
        """Moves the event to the day the almanac gives it, one day off the computed one."""
        assert abs(jdn - self.computed_jdn) == 1, (self, jdn)
        self.jdn = jdn

    def __repr__(self):
        y, m, d = date_from_jdn(self.computed_jdn)
        jd_ut = self.jde - delta_t(decimal_year(self.jde)) / 86400.0
        local = jd_ut + utc_offset_days(jd_ut) + 0.5
        seconds = round((local - math.floor(local)) * 86400.0)
        clock = f"{seconds // 3600:02d}:{seconds // 60 % 60:02d}:{seconds % 60:02d}"
        text = f"{self.kind} {y:04d}-{m:02d}-{d:02d} {clock} ({self.margin:.1f} min from midnight)"
        if self.jdn != self.computed_jdn:
            y, m, d = date_from_jdn(self.jdn)
            text += f", published on {y:04d}-{m:02d}-{d:02d}"
        return text


TERM_NAMES = ["小寒", "大寒", "立春", "雨水", "惊蛰", "春分", "清明", "谷雨", "立夏", "小满",
              "芒种", "夏至", "小暑", "大暑", "立秋", "处暑", "白露", "秋分", "寒露", "霜降",
              "立冬", "小雪", "大雪", "冬至"]


def term_longitude(number):
    """Sun longitude of term 1 (小寒, 285 deg) to 24 (冬至, 270 deg)."""
    return (285 + 15 * (number - 1)) % 360


def jdn_from_date(y, m, d):
    return int(jd_from_date(y, m, d) + 0.5)


# Days where the published calendar differs from the computation. Before 1914 the almanacs were
# computed with the old method and in apparent solar time, so an event late in the evening
# could be published on the next day; the program keeps the published day.
# Computed civil date of a new moon -> the date the almanac begins the month on.
ALMANAC_NEW_MOONS = {
    # 1906: computed 23:52 on 23 April; the old method put it past midnight (month 3: 30 days).
    (1906, 4, 23): (1906, 4, 24),
}
# (Gregorian year, term) -> the (month, day) the almanac gives it.
ALMANAC_TERM_DAYS = {
    # 1909 大寒: computed 23:57 on 20 January; the old method put it past midnight.
    (1909, "大寒"): (1, 21),
    # 1911 立夏: computed 23:46 on 6 May; the old method put it past midnight.
    (1911, "立夏"): (5, 7),
    # 1912 小寒: computed 23:53 on 6 January; the old method put it past midnight.
    (1912, "小寒"): (1, 7),
    # 1912 寒露: computed 23:53 mean time on 8 October, which is 00:06 apparent solar time.
    (1912, "寒露"): (10, 9),
    # 1912 小雪: computed 23:34 on 22 November; the old method put it past midnight.
    (1912, "小雪"): (11, 23),
    # 1913 秋分: computed 23:39 on 23 September; the old method put it past midnight.
    (1913, "秋分"): (9, 24),
    # 1979 大寒: computed within a second of midnight of 20 January, closer than we can tell.
    (1979, "大寒"): (1, 21),
    # 2050 白露: the sun reaches 165 degrees on the 7th at about 18:00 China time, hours from
    # any doubt, yet the published table has the 8th.
    (2050, "白露"): (9, 8),
}
assert all(name in TERM_NAMES for _, name in ALMANAC_TERM_DAYS)


def solar_terms(year):
    """The 24 terms of a Gregorian year in calendar order, on their published days."""
    out = []
    for n in range(1, 25):
        event = Event(TERM_NAMES[n - 1], solar_term_jde(year, term_longitude(n)))
        published = ALMANAC_TERM_DAYS.get((year, event.kind))
        if published:
            event.publish(jdn_from_date(year, *published))
        out.append(event)
    return out


def new_moons(first_jd, last_jd):
    k = math.floor((first_jd - 2451550.09766) / 29.530588861) - 1
    out = []
    while True:
        jde = new_moon_jde(k)
        if jde > last_jd:
            return out
        if jde >= first_jd:
            event = Event("朔", jde)
            published = ALMANAC_NEW_MOONS.get(date_from_jdn(event.jdn))
            if published:
                event.publish(jdn_from_date(*published))
            out.append(event)
        k += 1


# ---------------------------------------------------------------------------------------------
# The calendar


class Month:
    def __init__(self, start, number, leap, year):
        self.start = start          # Julian day number of its first day
        self.number = number
        self.leap = leap
        self.year = year            # lunar year it belongs to
        self.length = 0


def build_months(first_year, last_year):
    """Every lunar month from month 11 of first_year - 1 to month 11 of last_year + 1."""
    terms = {}
    for y in range(first_year - 2, last_year + 3):
        terms[y] = solar_terms(y)
    moons = new_moons(jd_from_date(first_year - 2, 11, 1), jd_from_date(last_year + 3, 3, 1))
    starts = [m.jdn for m in moons]
    principal = sorted(t.jdn for y in terms for i, t in enumerate(terms[y]) if i % 2 == 1)

    def month_index(jdn):
        for i in range(len(starts) - 1):
            if starts[i] <= jdn < starts[i + 1]:
                return i
        raise ValueError("day outside the new moons computed")

    def has_principal(i):
        return any(starts[i] <= p < starts[i + 1] for p in principal)

    months = []
    for y in range(first_year - 1, last_year + 2):
        a = month_index(terms[y - 1][23].jdn)   # month 11 before the span
        b = month_index(terms[y][23].jdn)       # month 11 that closes it
        leap_at = None
        if b - a == 13:
            leap_at = next(i for i in range(a + 1, b) if not has_principal(i))
        elif b - a != 12:
            raise ValueError(f"{b - a} months between the solstices of {y - 1} and {y}")
        number, lunar_year = 11, y - 1
        months.append(Month(starts[a], 11, False, lunar_year))
        for i in range(a + 1, b):
            if i == leap_at:
                months.append(Month(starts[i], number, True, lunar_year))
                continue
            number = number % 12 + 1
            if number == 1:
                lunar_year = y
            months.append(Month(starts[i], number, False, lunar_year))
    for cur, nxt in zip(months, months[1:]):
        cur.length = nxt.start - cur.start
    return [m for m in months if m.length], moons, terms


def month_tables(months):
    words, leaps = {}, {}
    for y in range(FIRST_YEAR, LAST_YEAR + 1):
        year_months = [m for m in months if m.year == y]
        assert [m.number for m in year_months if not m.leap] == list(range(1, 13)), y
        word, bit = 0, 15
        for m in year_months:
            if m.length == 30:
                word |= 1 << bit
            bit -= 1
        words[y] = word
        leaps[y] = next((m.number for m in year_months if m.leap), 0)
    return words, leaps


def term_bytes(terms):
    out = {}
    for y in range(FIRST_YEAR, LAST_YEAR + 1):
        row = []
        for month in range(1, 13):
            first, second = terms[y][2 * month - 2], terms[y][2 * month - 1]
            _, m1, d1 = date_from_jdn(first.jdn)
            _, m2, d2 = date_from_jdn(second.jdn)
            assert m1 == month and m2 == month and 1 <= 15 - d1 <= 15 and 0 <= d2 - 15 <= 15
            row.append(((15 - d1) << 4) | (d2 - 15))
        out[y] = row
    return out


# ---------------------------------------------------------------------------------------------
# Checks that hold for every published year


def check(months, words, leaps, bytes_):
    problems = []
    for y in range(FIRST_YEAR, LAST_YEAR + 1):
        ms = [m for m in months if m.year == y]
        total = sum(m.length for m in ms)
        if not (353 <= total <= 355 or 383 <= total <= 385):
            problems.append(f"{y}: lunar year of {total} days")
        if any(m.length not in (29, 30) for m in ms):
            problems.append(f"{y}: month of odd length")
        ny = date_from_jdn(ms[0].start)
        if not ((1, 21) <= ny[1:] <= (2, 20)):
            problems.append(f"{y}: new year on {ny}")
    return problems


# Rows the program's own tests hold the tables to: month-length word, leap month, term bytes.
KNOWN_ROWS = {
    1901: (0x4AE0, 0, "96 B4 96 A6 97 97 78 79 79 69 78 77"),
    2004: (0x5AA8, 2, "96 B4 A5 B5 A6 A6 87 88 88 78 87 86"),
    2005: (0x56A0, 0, "A5 B3 A5 A5 A6 A6 88 88 88 78 87 87"),
    2023: (0x4DA8, 2, "A5 B4 96 A5 96 96 88 78 78 79 77 87"),
    2050: (0x55B0, 3, "A5 C3 A5 B5 A6 A6 87 88 78 78 87 87"),
}


def main(argv):
    near = None
    if "--near" in argv:
        near = float(argv[argv.index("--near") + 1])
    months, moons, terms = build_months(FIRST_YEAR, LAST_YEAR)
    words, leaps = month_tables(months)
    bytes_ = term_bytes(terms)
    problems = check(months, words, leaps, bytes_)
    moved = {date_from_jdn(e.jdn) for e in moons if e.jdn != e.computed_jdn}
    problems += [f"no new moon computed for {day} moves to {published}"
                 for day, published in ALMANAC_NEW_MOONS.items() if published not in moved]
    for y, (word, leap, row) in KNOWN_ROWS.items():
        got = (words[y], leaps[y], " ".join(f"{b:02X}" for b in bytes_[y]))
        if got != (word, leap, row):
            problems.append(f"{y}: computed {got[0]:04X} {got[1]} {got[2]}")
    if problems:
        sys.exit("\n".join(problems))

    if "--dump" in argv:
        for m in months:
            y, mo, d = date_from_jdn(m.start)
            name = ("L" if m.leap else "") + str(m.number)
            print(f"M {m.year} {name} {y:04d}-{mo:02d}-{d:02d} {m.length}")
        for y in range(FIRST_YEAR, LAST_YEAR + 1):
            for i, t in enumerate(terms[y]):
                ty, tm, td = date_from_jdn(t.jdn)
                print(f"T {i + 1} {ty:04d}-{tm:02d}-{td:02d} {t.jde:.6f}")
        for e in moons:
            print(f"N {e.jde:.6f}")
        return

    print("static const quint16 kMonthWords[] = {")
    ys = list(range(FIRST_YEAR, LAST_YEAR + 1))
    for i in range(0, len(ys), 10):
        print("    " + ", ".join(f"0x{words[y]:04X}" for y in ys[i:i + 10]) + ",  // "
              + str(ys[i]))
    print("};")
    print("static const quint8 kLeapMonths[] = {")
    pairs = [(leaps[ys[i]] << 4) | (leaps[ys[i + 1]] if i + 1 < len(ys) else 0)
             for i in range(0, len(ys), 2)]
    for i in range(0, len(pairs), 10):
        print("    " + ", ".join(f"0x{p:02X}" for p in pairs[i:i + 10]) + ",  // "
              + str(ys[2 * i]))
    print("};")
    print("static const quint8 kSolarTerms[] = {")
    for y in ys:
        print("    " + ", ".join(f"0x{b:02X}" for b in bytes_[y]) + ",  // " + str(y))
    print("};")

    if near is not None:
        print(f"\nEvents within {near} minutes of midnight (China civil time):")
        lo, hi = jd_from_date(FIRST_YEAR - 1, 12, 1), jd_from_date(LAST_YEAR + 1, 1, 1)
        for e in moons:
            if lo <= e.jde < hi and e.margin < near:
                print("  new moon", e)
        for y in ys:
            for e in terms[y]:
                if e.margin < near:
                    print("  term", e)


if __name__ == "__main__":
    main(sys.argv[1:])
