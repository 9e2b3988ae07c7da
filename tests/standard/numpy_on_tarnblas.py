#!/usr/bin/env python3
"""numpy_on_tarnblas.py: numpy and the reference LAPACK running on our libblas.so.3, unchanged.

Run with LD_LIBRARY_PATH naming our library's folder first (and the reference LAPACK's), so that
numpy's libblas.so.3 and liblapack.so.3's BLAS are ours; the script checks that it is so, then
checks products against loops that use no BLAS, and solves, factorisations and eigenproblems
against their defining residuals, in all four precisions where numpy offers them."""
import sys

import numpy as np

ours = sys.argv[1]
maps = open("/proc/self/maps").read()
blas = sorted({line.split()[-1] for line in maps.splitlines() if "libblas.so.3" in line})
if not blas or any(not path.startswith(ours) for path in blas):
    sys.exit(f"numpy did not load our libblas.so.3 from {ours}: {blas}")

rng = np.random.default_rng(7)
failures = []


def check(name, ok):
    print(("ok   " if ok else "FAIL ") + name)
    if not ok:
        failures.append(name)


for dtype, tol in [(np.float32, 1e-4), (np.float64, 1e-11), (np.complex64, 1e-4), (np.complex128, 1e-11)]:
    def rand(*shape):
        x = rng.standard_normal(shape)
        if np.issubdtype(dtype, np.complexfloating):
            x = x + 1j * rng.standard_normal(shape)
        return x.astype(dtype)

    for m, k, n in [(1, 1, 1), (7, 5, 3), (64, 33, 70), (130, 257, 65)]:
        a, b = rand(m, k), rand(k, n)
        # The loop product in float64/complex128 is the BLAS-free reference.
        exact = np.einsum("ik,kj->ij", a.astype(np.complex128), b.astype(np.complex128), optimize=False)
        scale = np.abs(a).max() * np.abs(b).max() * k
        for label, got in [("a@b", a @ b), ("a.T@b.T", (b.T @ a.T).T), ("fortran", np.asfortranarray(a) @ b)]:
            check(f"{np.dtype(dtype).name} {label} {m}x{k}x{n}", np.abs(got - exact).max() <= tol * scale)
        v = rand(k)
        check(f"{np.dtype(dtype).name} matvec {m}x{k}",
              np.abs(a @ v - np.einsum("ik,k->i", a.astype(np.complex128), v, optimize=False)).max() <= tol * scale)
    n = 60
    a = rand(n, n) + n * np.eye(n, dtype=dtype)
    b = rand(n, 3)
    x = np.linalg.solve(a, b)
    check(f"{np.dtype(dtype).name} solve", np.abs(a @ x - b).max() <= 50 * tol * np.abs(b).max() * n)
    h = a + a.conj().T
    w, v = np.linalg.eigh(h)
    check(f"{np.dtype(dtype).name} eigh", np.abs(h @ v - v * w).max() <= 50 * tol * np.abs(h).max() * n)
    u, s, vt = np.linalg.svd(a)
    check(f"{np.dtype(dtype).name} svd", np.abs((u * s) @ vt - a).max() <= 50 * tol * np.abs(a).max() * n)
    q, r = np.linalg.qr(a)
    check(f"{np.dtype(dtype).name} qr", np.abs(q @ r - a).max() <= 50 * tol * np.abs(a).max() * n)
    c = np.linalg.cholesky(h + 2 * n * np.eye(n, dtype=dtype))
    check(f"{np.dtype(dtype).name} cholesky",
          np.abs(c @ c.conj().T - h - 2 * n * np.eye(n)).max() <= 50 * tol * np.abs(h).max() * n)

if failures:
    sys.exit(f"{len(failures)} checks failed")
print("numpy on tarnblas: all checks passed")
