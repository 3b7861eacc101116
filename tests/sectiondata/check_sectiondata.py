"""Reads the section-data files of one batch run with independent readers
(xarray on netCDF4 for the .nc, meshio and VTK's Python reader for the
.vtu) and compares every cell with the batch tool's cells table.

usage: check_sectiondata.py TARNEK_BATCH WORKDIR [PARAMS.tpf]
                            [--sea-level CURVE.csv] [--supply CURVE.csv]
"""
import math
import os
import subprocess
import sys

import meshio
import netCDF4
import numpy as np
import xarray as xr

FACIES = {0: "no_deposition", 1: "lagoon", 2: "barrier", 3: "upper_shoreface",
          4: "lower_shoreface", 5: "shelf", 20: "eroded"}


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)


def run_batch(tool, work, params, curves):
    cells, nc, vtu = (os.path.join(work, name) for name in ("cells.csv", "section.nc", "section.vtu"))
    args = [tool, "--quiet", "--cells", cells, "--netcdf", nc, "--vtk", vtu]
    if params:
        args += ["--params", params]
    for option, path in curves.items():
        args += [option, path]
    subprocess.run(args, check=True, timeout=120)
    return cells, nc, vtu


def read_cells(path):
    """The cells table as arrays [frame, node] (classes [frame, node, class])."""
    table = np.genfromtxt(path, delimiter=",", names=True)
    frames = int(table["frame"].max()) + 1
    nodes = int(table["node"].max()) + 1
    check(len(table) == frames * nodes, "cells table is not one row per cell")
    f, n = table["frame"].astype(int), table["node"].astype(int)
    grid = {}
    for name in table.dtype.names[2:]:
        g = np.empty((frames, nodes))
        g[f, n] = table[name]
        grid[name] = g
    grid["classes"] = np.stack([grid["class%d" % c] for c in range(5)], axis=-1)
    # Empty as the property pass counts it: classes summed in order, at most 1e-5 m.
    total = np.zeros((frames, nodes))
    for c in range(5):
        total = total + grid["class%d" % c]
    grid["empty"] = ~(total > 1e-5)
    return grid


def same(a, b, what):
    check(a.shape == b.shape, "%s: shape %s, expected %s" % (what, a.shape, b.shape))
    bad = np.argwhere(a != b)
    check(len(bad) == 0, "%s differs at %d cells, first %s: %r vs %r" %
          (what, len(bad), bad[:1].tolist(), a[tuple(bad[0])] if len(bad) else 0,
           b[tuple(bad[0])] if len(bad) else 0))


def read_curve(path):
    points = np.genfromtxt(path, delimiter=",", comments="#", skip_header=0, invalid_raise=False)
    points = points[~np.isnan(points).any(axis=1)]
    return points[:, 0], points[:, 1]


def expected_supply(total):
    """The supply a step adds: each class its fifth, under 1e-5 none, summed."""
    share = total * (1.0 / 5)
    share = np.where(share >= 1e-5, share, 0.0)
    added = np.zeros_like(total)
    for _ in range(5):
        added = added + share
    return added


def check_netcdf(path, cells, curves):
    header = subprocess.run(["ncdump", "-h", path], check=True, capture_output=True, text=True).stdout
    for text in (':Conventions = "CF-1.8"', "time_line = %d" % cells["elevation"].shape[0],
                 "layer = %d" % (cells["elevation"].shape[0] - 1), "node = %d" % cells["elevation"].shape[1],
                 "grain_class = 5", "step = %d" % (cells["elevation"].shape[0] - 1),
                 'porosity:units = "1"', "porosity:_FillValue", 'elevation:units = "m"',
                 'time:units = "year"', 'grain_diameter:units = "um"', "facies:flag_values = 0b, 1b, 2b, 3b, 4b, 5b, 20b",
                 ':source = "Tarnek 3.84', ":date_created", ":well_positions = 50, 56, 63",
                 ':dx_units = "m"', ":nx = ", ":amplitude_sl = "):
        check(text in header, "ncdump -h lacks %r" % text)

    ds = xr.open_dataset(path)
    for name, var in ds.variables.items():
        check("long_name" in var.attrs, "%s has no long_name" % name)
        is_index = var.dtype.kind in "iu" and name in ds.dims or name.endswith("_node")
        check("units" in var.attrs or "flag_values" in var.attrs or is_index, "%s has no units" % name)
    layers = slice(1, None)
    same(ds.elevation.values, cells["elevation"], "elevation")
    same(ds.thickness.values, cells["thickness"][layers], "thickness")
    same(ds.class_thickness.values, cells["classes"][layers], "class_thickness")
    same(ds.facies.values.astype(float), cells["facies"][layers], "facies")
    same(ds.base_layer_thickness.values, cells["thickness"][0], "base_layer_thickness")
    same(ds.base_layer_class_thickness.values, cells["classes"][0], "base_layer_class_thickness")
    for name, column in (("median_grain_size", "median"), ("sorting", "sorting"),
                         ("porosity", "porosity"), ("permeability", "permeability")):
        for values, frames, label in ((ds[name].values, layers, name),
                                      (ds["base_layer_" + name].values, 0, "base_layer_" + name)):
            empty = cells["empty"][frames]
            check(np.isnan(values[empty]).all(), "%s: an empty cell is not _FillValue" % label)
            same(values[~empty], cells[column][frames][~empty], label)
    check(cells["empty"][layers].any() and (~cells["empty"][layers]).any(), "run has no empty or no full cells")

    # The CF flags decode every facies code.
    meanings = ds.facies.attrs["flag_meanings"].split()
    table = dict(zip(ds.facies.attrs["flag_values"].tolist(), meanings))
    check(table == FACIES, "flag table %r" % table)
    codes = set(np.unique(ds.facies.values).tolist())
    check(codes <= set(table), "facies codes without a meaning: %r" % (codes - set(table)))
    check({table[c] for c in codes} == set(FACIES.values()), "every facies expected in this run")

    # Coordinates and the per-step record.
    dx, dt, frames = ds.attrs["dx"], ds.attrs["dt"], cells["elevation"].shape[0]
    same(ds.x.values, np.arange(cells["elevation"].shape[1]) * float(dx), "x")
    same(ds.time.values, np.arange(frames) * float(dt), "time")
    # Three decimals: at most 7.3e-6 of 68.157.
    check(np.allclose(ds.grain_diameter.values, [707.107, 324.210, 148.651, 68.157, 31.25], rtol=1e-5), "grain_diameter")
    a, wl, ph = ds.attrs["amplitude_sl"], ds.attrs["wavelength_sl"], ds.attrs["phase_sl"]
    t = ds.step_time.values
    same(t, np.arange(1, frames) * float(dt), "step_time")
    if "--sea-level" in curves:
        level = np.interp(t, *read_curve(curves["--sea-level"]))
        check(ds.attrs["sea_level_forcing"] == "curve file", "sea_level_forcing")
        check(ds.attrs["sea_level_curve"].endswith(os.path.basename(curves["--sea-level"])), "sea_level_curve")
    else:
        level = a * np.sin(6.28318530718 * t / wl + 3.14159265359 * ph)
        check(ds.attrs["sea_level_forcing"] == "sine", "sea_level_forcing")
    # The program's formula again, through numpy's sin and interp: a few ulps
    # of these metres (1e-15), far under any other step's level.
    check(np.allclose(ds.sea_level.values, level, rtol=0, atol=1e-12), "sea_level is not what each step used")
    if "--supply" in curves:
        total = np.interp(t, *read_curve(curves["--supply"]))
    else:
        total = ds.attrs["amplitude_ss"] * np.sin(6.28318530718 * t / ds.attrs["wavelength_ss"]
                                                  + 3.14159265359 * ds.attrs["phase_ss"]) + ds.attrs["minimum_ss"]
    # The same sums of fifths: a few ulps apart, through numpy's sin.
    check(np.allclose(ds.supply.values, expected_supply(total), rtol=1e-12, atol=0),
          "supply is not what each step used")
    shore, wave = ds.shoreline_node.values, ds.wave_base_node.values
    nx = ds.attrs["nx"]
    check(((shore >= 1) & (shore <= nx - 1) & (wave >= shore - 1) & (wave <= nx - 1)).all(), "shoreline/wave base")
    erosion = ds.erosion_thickness.values
    check((erosion >= 0).all() and erosion.max() > 0.1, "erosion_thickness")
    nodes = np.arange(erosion.shape[1])
    outside = (nodes[None, :] < shore[:, None]) | (nodes[None, :] >= wave[:, None])
    check((erosion[outside] == 0).all(), "erosion outside the shoreface")

    # Chunked for layer and column reads (at most 512 layers by 128 nodes,
    # split evenly), deflated with shuffle.
    def even(length, most):
        pieces = -(-length // most)
        return -(-length // pieces)
    layers_count, nodes_count = cells["elevation"].shape[0] - 1, cells["elevation"].shape[1]
    expected = [even(layers_count, 512), even(nodes_count, 128)]
    raw = netCDF4.Dataset(path)
    for name in ("porosity", "class_thickness", "elevation", "facies", "erosion_thickness"):
        var = raw[name]
        filters = var.filters()
        check(filters["zlib"] and filters["shuffle"], "%s is not deflated with shuffle" % name)
        chunks = var.chunking()
        check(chunks != "contiguous" and chunks[:2] == expected, "%s chunks %r, expected %r" % (name, chunks, expected))
    check(np.array_equal(raw["porosity"][5, :].filled(np.nan), ds.porosity.values[5], equal_nan=True), "layer read")
    raw.close()


def check_readme_example(path, work):
    """The README's three lines, as a user runs them, drawing into a PNG."""
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    ds = xr.open_dataset(path)
    ds.porosity.plot()
    picture = os.path.join(work, "porosity.png")
    plt.savefig(picture)
    plt.close("all")
    check(os.path.getsize(picture) > 10000, "the README's porosity plot is empty")


def check_vtu(path, cells, dx, dt):
    mesh = meshio.read(path)
    quads = [block for block in mesh.cells if block.type == "quad"]
    check(len(quads) == 1 and len(mesh.cells) == 1, "one block of quads expected")
    quad = quads[0].data
    data = {name: values[0] for name, values in mesh.cell_data.items()}
    full = ~cells["empty"][1:]
    check(len(quad) == int(full.sum()), "%d cells, expected the %d non-empty ones" % (len(quad), full.sum()))
    layer, node = data["layer"].astype(int), data["node"].astype(int)
    check(not cells["empty"][layer, node].any(), "an empty cell was written")
    check(len(set(zip(layer.tolist(), node.tolist()))) == len(quad), "a cell was written twice")
    for name in ("facies", "median", "sorting", "porosity", "permeability"):
        same(data[name].astype(float), cells[name][layer, node], "vtu " + name)
    frames = cells["elevation"].shape[0]
    same(data["age"], (frames - 1 - layer) * float(dt), "vtu age")

    # Corners: lower left, lower right, upper right, upper left, each half-way
    # between two nodes at the mean of their elevations (nearest node at the ends).
    elevation = cells["elevation"]
    nx = elevation.shape[1] - 1

    def corner(f, k):
        left, right = np.clip(k - 1, 0, nx), np.clip(k, 0, nx)
        return (elevation[f, right] + elevation[f, left]) / 2

    expected = [(node, layer - 1), (node + 1, layer - 1), (node + 1, layer), (node, layer)]
    for c, (k, f) in enumerate(expected):
        points = mesh.points[quad[:, c]]
        same(points[:, 0], (k - 0.5) * float(dx), "corner %d x" % c)
        same(points[:, 1], np.zeros(len(quad)), "corner %d y" % c)
        same(points[:, 2], corner(f, k), "corner %d z" % c)

    # VTK's own reader sees the same grid (what ParaView opens).
    import vtk
    reader = vtk.vtkXMLUnstructuredGridReader()
    reader.SetFileName(path)
    reader.Update()
    grid = reader.GetOutput()
    check(grid.GetNumberOfCells() == len(quad), "VTK reader cell count")
    check(grid.GetCellType(0) == vtk.VTK_QUAD, "VTK cell type")


def main():
    tool, work, rest = sys.argv[1], sys.argv[2], sys.argv[3:]
    curves = {}
    while len(rest) >= 2 and rest[-2] in ("--sea-level", "--supply"):
        curves[rest[-2]] = rest[-1]
        rest = rest[:-2]
    params = rest[0] if rest else None
    os.makedirs(work, exist_ok=True)
    cells_path, nc, vtu = run_batch(tool, work, params, curves)
    cells = read_cells(cells_path)
    check_netcdf(nc, cells, curves)
    check_readme_example(nc, work)
    ds = xr.open_dataset(nc)
    check_vtu(vtu, cells, ds.attrs["dx"], ds.attrs["dt"])
    print("ok: %d cells, %s %s" % (cells["elevation"].size, params or "defaults", " ".join(curves.values())))


if __name__ == "__main__":
    main()
