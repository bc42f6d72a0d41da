"""Results written in their final layout: time-major stacks, interleaved axes, tracks and
``out=`` arrays of any strides hold the bits of the same elements computed pair by pair;
bad ``out`` arrays are refused."""

import numpy as np
import pytest

import orvadel
from conftest import same_bits

pytestmark = pytest.mark.usefixtures("engine")

T0 = np.datetime64("2026-03-01T12:00:00", "s")
TIMES = T0 + np.arange(0, 7 * 1800, 1800).astype("timedelta64[s]")
LAT = np.array([-71.5, -12.0, 0.0, 33.25, 89.0])
LON = np.array([-170.0, 0.0, 16.37, 200.0])

# (why, time, lat, lon): every way the points' and the times' axes may lie.
LAYOUTS = [
    ("grid", T0, LAT[:, None], LON[None, :]),
    ("series", TIMES, 45.0, 7.0),
    ("stack, points first", TIMES[None, :], LAT[:, None], LON[1]),
    ("stack, times first", TIMES[:, None], LAT[None, :], LON[2]),
    ("times first, a grid after them (xarray's order)", TIMES[:, None, None],
     LAT[None, :, None], LON[None, None, :]),
    ("times between the points' axes", TIMES[None, :, None], LAT[:, None, None],
     LON[None, None, :]),
    ("points between the times' axes", TIMES.reshape(7, 1, 1) + np.array(
        [0, 60], dtype="timedelta64[s]").reshape(1, 1, 2), LAT[None, :, None], 16.0),
    ("track", TIMES[:5], LAT, LON[[0, 1, 2, 3, 0]]),
    ("track over a grid of pairs", TIMES[:4, None] + np.arange(5).astype("timedelta64[m]"),
     LAT[None, :], 3.0),
]


def pair_by_pair(t, lat, lon, **kw):
    """The elements of a broadcast computed as a track: the engine's pairwise road."""
    t, lat, lon = np.broadcast_arrays(t, lat, lon)
    return orvadel.tide(t.reshape(-1), lat.reshape(-1), lon.reshape(-1), scale="utc",
                        **kw).reshape(t.shape + (3,))


@pytest.mark.parametrize("why, t, lat, lon", LAYOUTS, ids=[c[0] for c in LAYOUTS])
def test_every_layout_holds_the_bits_of_the_pairs(why, t, lat, lon):
    want = pair_by_pair(t, lat, lon)
    for threads in (1, None):
        got = orvadel.tide(t, lat, lon, scale="utc", threads=threads)
        assert got.shape == want.shape, why
        assert same_bits(got, want), why


def _outs(shape):
    """(why, out, the array it is a view of, or None) for the shape of a result."""
    yield "C order", np.empty(shape), None
    yield "Fortran order", np.empty(shape, order="F"), None
    planes = np.empty((3,) + shape[:-1])
    yield "component planes", np.moveaxis(planes, 0, -1), planes
    padded = np.full(shape[:-1] + (5,), -7.5)
    yield "padded components", padded[..., 1:4], padded
    backwards = np.full(shape[:-1] + (3,), -7.5)
    yield "every axis backwards", backwards[(slice(None, None, -1),) * len(shape)], backwards
    spaced = np.full(tuple(2 * n for n in shape), -7.5)
    yield "every other element", spaced[(slice(None, None, 2),) * len(shape)], spaced


@pytest.mark.parametrize("why, t, lat, lon", LAYOUTS, ids=[c[0] for c in LAYOUTS])
def test_out_of_any_strides_is_written_in_place(why, t, lat, lon):
    want = pair_by_pair(t, lat, lon, frame="xyz")
    for kind, out, whole in _outs(want.shape):
        before = None if whole is None else whole.copy()
        got = orvadel.tide(t, lat, lon, scale="utc", frame="xyz", out=out)
        assert got is out, (why, kind)
        assert same_bits(out, want), (why, kind)
        if whole is not None:
            # Nothing written beside the view's elements.
            written = np.zeros(whole.size, dtype=bool)
            written[_offsets(out, whole)] = True
            flat_before, flat_after = before.reshape(-1), whole.reshape(-1)
            assert same_bits(flat_after[~written], flat_before[~written]), (why, kind)


def _offsets(view, whole):
    """The flat indices in whole of the elements of a view of it."""
    base = (view.ctypes.data - whole.ctypes.data) // 8
    index = np.full(view.shape, base, dtype=np.int64)
    for axis, (n, stride) in enumerate(zip(view.shape, view.strides)):
        shape = [1] * view.ndim
        shape[axis] = n
        index = index + (np.arange(n) * (stride // 8)).reshape(shape)
    return index.reshape(-1)


def test_xyz_points_and_an_out_over_an_input():
    # tide_xyz takes out too.
    xyz = np.array([[4.0e6, 1.0e6, 4.8e6], [-2.0e6, 3.5e6, 4.6e6], [6.3e6, 0.0, 1.0e5]])
    want = orvadel.tide_xyz(TIMES[:, None], xyz[:, 0], xyz[:, 1], xyz[:, 2], scale="gps",
                            frame="neu")
    out = np.empty((7, 3, 3))
    assert orvadel.tide_xyz(TIMES[:, None], xyz[:, 0], xyz[:, 1], xyz[:, 2], scale="gps",
                            frame="neu", out=out) is out
    assert same_bits(out, want)
    # An out whose memory holds an input: the inputs are read before anything is written.
    shared = np.zeros((5, 3))
    shared[:, 0] = LAT
    want = orvadel.tide(T0, LAT, 20.0, scale="utc")
    got = orvadel.tide(T0, shared[:, 0], 20.0, scale="utc", out=shared)
    assert got is shared and same_bits(shared, want)
    # A misaligned out (a view at an odd byte of a buffer).
    raw = np.zeros(5 * 3 * 8 + 1, dtype=np.uint8)
    odd = raw[1:].view(np.float64).reshape(5, 3)
    assert not odd.flags.aligned
    assert orvadel.tide(T0, LAT, 20.0, scale="utc", out=odd) is odd
    assert same_bits(odd, want)
    # An empty result.
    empty = np.empty((0, 3))
    assert orvadel.tide(TIMES[:0], 1.0, 2.0, scale="utc", out=empty) is empty


@pytest.mark.parametrize("out, error, message", [
    ([[0.0] * 3] * 5, TypeError, "out must be a numpy array of float64, got list"),
    (np.empty((5, 3), dtype=np.float32), TypeError, "out must be of dtype float64, got float32"),
    (np.empty((5, 3), dtype=">f8"), TypeError, "out must be of dtype float64, got >f8"),
    (np.empty((3, 5)), ValueError, r"out has shape \(3, 5\); the result has shape \(5, 3\)"),
    (np.empty((5,)), ValueError, r"out has shape \(5,\); the result has shape \(5, 3\)"),
    (np.broadcast_to(np.empty(3), (5, 3)), ValueError, "out is read-only"),
], ids=["a list", "float32", "big-endian", "transposed shape", "no components", "read-only"])
def test_bad_outs_are_refused(out, error, message):
    with pytest.raises(error, match=message):
        orvadel.tide(T0, LAT, 20.0, scale="utc", out=out)
