#!/usr/bin/python3
"""A batch run with curve files for sea level and supply, its NetCDF file read
with xarray: sea_level and supply hold the curves' values at every step time
(linear interpolation between the files' points), and the file names both
curves."""
import os
import subprocess
import sys

import numpy as np
import xarray as xr


def read_curve(path):
    rows = []
    with open(path) as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            fields = line.replace(",", " ").split()
            try:
                rows.append((float(fields[0]), float(fields[1])))
            except ValueError:
                continue  # the header
    return np.array(rows)


def main():
    tool, work, sea, supply = sys.argv[1:5]
    os.makedirs(work, exist_ok=True)
    nc = os.path.join(work, "curves.nc")
    subprocess.run([tool, "--quiet", "--sea-level", sea, "--supply", supply, "--netcdf", nc],
                   check=True, timeout=120)
    ds = xr.open_dataset(nc)
    t = ds.step_time.values
    for name, path in (("sea_level", sea), ("supply", supply)):
        curve = read_curve(path)
        expected = np.interp(t, curve[:, 0], curve[:, 1])
        # numpy's interp and the program's differ by an ulp or so of the value.
        if not np.allclose(ds[name].values, expected, rtol=0, atol=1e-12):
            print("FAIL: %s is not the curve of %s at each step" % (name, path))
            return 1
        attribute = ds.attrs.get(name + "_curve_file")
        if attribute != os.path.abspath(path):
            print("FAIL: %s_curve_file is %r" % (name, attribute))
            return 1
    print("PASS: %d steps of both curves" % len(t))
    return 0


if __name__ == "__main__":
    sys.exit(main())
