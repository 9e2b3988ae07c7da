// free_order.hpp: the sums, norms and triangular solves of the standard BLAS interfaces, whose
// definition fixes no order of operations. Each operation here has one blocked, vectorised
// order of its own, chosen once and computed the same way by every CPU path (the portable path
// computes the same lanes and the same trees as the AVX2 and AVX-512 ones), so a result has the
// same bits on every machine and in every run. The native interface (tarn_blas_*) does not use
// these: it keeps the order its definition fixes.
//
// Conventions (all functions):
// - Vectors: a pointer to element 0 and a signed increment in elements (complex elements counted
//   whole), element i at x + i*inc, for every sign of inc (0: every element is element 0). A
//   caller with the classic BLAS convention (a negative increment starts at the lowest address)
//   passes x + (n - 1)*(-inc) elements (times 2 reals for complex) as element 0.
// - Complex data are arrays of (re, im) pairs passed as float* / double*; complex results are
//   returned as tarn::cplx<R> (layout of two R, real part first). n = 0 returns zero.
// - Matrices of the solves: the matrix M of M x = b itself (not a stored array plus a transpose
//   flag): M(i, j) at a + i*rs + j*cs elements (any strides, any signs), `lower` telling which
//   triangle of M is nonzero. A transposed solve is the same call with rs and cs exchanged and
//   `lower` flipped; `conj` conjugates every element of M read (complex only; also the diagonal).
//   `unit`: the diagonal is one and not read. x := M^-1 x in place, n elements of x.
//
// For the column-major standard layer (A(i, j) at a[i + j*lda]):
//   trsv(uplo, trans, diag, n, a, lda, x, incx):
//     NoTrans:   trsv<T>(uplo == Lower, false, unit, n, a, 1, lda, x0, incx)
//     Trans:     trsv<T>(uplo == Upper, false, unit, n, a, lda, 1, x0, incx)
//     ConjTrans: trsv<T>(uplo == Upper, true,  unit, n, a, lda, 1, x0, incx)
//   tbsv(uplo, trans, diag, n, k, a, lda, x, incx): the band array is, element for element, a
//   dense matrix with strides (1, lda - 1) and its element (0, 0) at a + k (Upper: A(i, j) at
//   a[k + i - j + j*lda]) or at a (Lower: A(i, j) at a[i - j + j*lda]); only |i - j| <= k is read:
//     NoTrans:   tbsv<T>(uplo == Lower, false, unit, n, k, a0, 1, lda - 1, x0, incx)
//     Trans:     tbsv<T>(uplo == Upper, false, unit, n, k, a0, lda - 1, 1, x0, incx)
//     ConjTrans: tbsv<T>(uplo == Upper, true,  unit, n, k, a0, lda - 1, 1, x0, incx)
//     with a0 = a + k (Upper) or a (Lower), offsets times 2 reals for complex.
//   tpsv(uplo, trans, diag, n, ap, x, incx): column-major packed columns are lines of M for
//   NoTrans and rows of M for (Conj)Trans:
//     NoTrans:   tpsv<T>(uplo == Lower, true,  false, unit, n, ap, x0, incx)
//     Trans:     tpsv<T>(uplo == Upper, false, false, unit, n, ap, x0, incx)
//     ConjTrans: tpsv<T>(uplo == Upper, false, true,  unit, n, ap, x0, incx)
//   (x0: element 0 of x as above.) A row-major caller passes rs = lda, cs = 1 for NoTrans.
//
// The orders (L: lanes; the same numbers on every path):
// - dot, asum, nrm2: the n elements (for complex the 2n reals) are dealt round-robin to L lane
//   sums (element e to lane e mod L), each summed in element order from +0, then the lanes are
//   added pairwise as a tree (lane l += lane l + h for h = L/2, .., 1). Products and sums are
//   rounded separately (no fused multiply-add). L = 64 for float and 32 for double data.
//   sdot sums in float; dsdot and sdsdot in double (exact products of floats), sdsdot adds sb
//   to the tree's result and rounds once to float. Complex dots keep two sets of real lanes,
//   sum x_r y_r and sum x_r y_(r^1) over the reals r, reduced as trees to two lanes each:
//   dotu = (P0 - P1, Q0 + Q1), dotc (x conjugated) = (P0 + P1, Q0 - Q1).
// - nrm2: float data sum their squares in double lanes and round sqrt once. double data first
//   sum the unscaled squares and find the largest magnitude; if that lies outside
//   [2^-480, 2^480] (and the data hold no NaN or infinity), they sum again the squares of
//   x * 2^-e, e = ilogb(largest) (kept within [-1023, 1022]), and return sqrt(sum) * 2^e.
//   Any NaN gives NaN; otherwise any infinity gives +infinity.
// - Solves, by the layout of M: when rs is one element and cs is not ("column form"), the
//   classic column substitution: x_j := x_j / M(j, j), then x_i := x_i - M(i, j) x_j for the
//   rows i below (lower; j ascending) or above (upper; j descending) j, so each x_i takes its
//   updates one at a time in j order (the blocked code keeps that order). Otherwise ("row
//   form"): blocks of 8 rows from the first (lower) or last (upper) row; each row of a block
//   first takes the dot product of its part left of the block (lower) or right of it (upper)
//   with the solved x as a lane sum (16 lanes for double, 32 for float reals, starting at the
//   first column of that part; complex as the complex dots above), y = x_i - that sum, then
//   y := y - M(i, j) x_j for the block's columns j in the order they were solved (ascending for
//   lower, descending for upper), x_i = y / M(i, i).
//   Complex products and quotients use the textbook formulas (triangular.hpp's divide).
#pragma once

#include <cstddef>

#include "scalar.hpp"

namespace tarn::free_order {

// sdot, ddot: sum of x_i y_i.
template <class R>
R dot(std::size_t n, const R *x, std::ptrdiff_t incx, const R *y, std::ptrdiff_t incy);
// dsdot: the double sum of the float products; sdsdot: sb + that sum, rounded to float.
double dsdot(std::size_t n, const float *x, std::ptrdiff_t incx, const float *y, std::ptrdiff_t incy);
float sdsdot(std::size_t n, float sb, const float *x, std::ptrdiff_t incx, const float *y,
             std::ptrdiff_t incy);
// cdotu, zdotu: sum of x_i y_i; cdotc, zdotc: sum of conj(x_i) y_i.
template <class R>
cplx<R> dotu(std::size_t n, const R *x, std::ptrdiff_t incx, const R *y, std::ptrdiff_t incy);
template <class R>
cplx<R> dotc(std::size_t n, const R *x, std::ptrdiff_t incx, const R *y, std::ptrdiff_t incy);
// sasum, dasum: sum of |x_i|; scasum, dzasum (asum_complex): sum of |re x_i| + |im x_i|.
template <class R>
R asum(std::size_t n, const R *x, std::ptrdiff_t incx);
template <class R>
R asum_complex(std::size_t n, const R *x, std::ptrdiff_t incx);
// snrm2, dnrm2; scnrm2, dznrm2 (nrm2_complex): the Euclidean norm, without overflow or
// underflow in the intermediate sums.
template <class R>
R nrm2(std::size_t n, const R *x, std::ptrdiff_t incx);
template <class R>
R nrm2_complex(std::size_t n, const R *x, std::ptrdiff_t incx);

// Triangular solves M x = b (see above); T is float, double, cfloat or cdouble, arrays are
// real_t<T> pointers. trsv: M dense. tbsv: only the k diagonals next to the main one on the
// `lower` side are read (k >= n - 1 reads the whole triangle). tpsv: M packed by lines, line l
// (row l when by_columns is false, column l when it is true) contiguous in ap:
//   rows:    lower: row i holds M(i, 0..i) from ap + i(i+1)/2;
//            upper: row i holds M(i, i..n-1) from ap + i(2n-i+1)/2;
//   columns: upper: column j holds M(0..j, j) from ap + j(j+1)/2;
//            lower: column j holds M(j..n-1, j) from ap + j(2n-j+1)/2
// (offsets in elements). Rows packed give the row form, columns packed the column form.
template <class T>
void trsv(bool lower, bool conj, bool unit, std::size_t n, const real_t<T> *a, std::ptrdiff_t rs,
          std::ptrdiff_t cs, real_t<T> *x, std::ptrdiff_t incx);
template <class T>
void tbsv(bool lower, bool conj, bool unit, std::size_t n, std::size_t k, const real_t<T> *a,
          std::ptrdiff_t rs, std::ptrdiff_t cs, real_t<T> *x, std::ptrdiff_t incx);
template <class T>
void tpsv(bool lower, bool by_columns, bool conj, bool unit, std::size_t n, const real_t<T> *ap, real_t<T> *x,
          std::ptrdiff_t incx);

}  // namespace tarn::free_order
