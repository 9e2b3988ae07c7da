// blas.cpp: the view-level functions of every family: read the views once, check that the
// operand sizes conform (square checks first, each check on its own line, the first failure
// reported once through tarn_error), then hand the fields to exactly one raw kernel.
#include "report.hpp"
#include "tarnblas.h"

// ==== Level 1 ====
// BEGIN level-1 views
// Each function copies its view records once, on entry; the size checks run before any element
// is touched, so a failing call leaves every operand as it was. That holds for the rotations
// too: they compare the sizes first like every other two-vector function.

// -- Dot products: real results are stored through result, complex ones written by the kernel.
int tarn_blas_sdsdot(float alpha, const tarn_vec_s *X, const tarn_vec_s *Y, float *result) {
  // Copying the records copies size, data pointer and stride, not the elements. Both pointers are
  // read before the size check, so X and Y must point at valid records even when the vectors are
  // empty.
  const tarn_vec_s x = *X, y = *Y;
  // Sizes must be equal; the shorter one is not used as a common length. With 3 elements in x and
  // 4 in y the call ends here and *result keeps its old value, while two empty vectors pass and
  // the kernel runs with a length of 0.
  TARN_CHECK_LENGTH(x.size == y.size);
  *result = tarn_blas_raw_sdsdot(x.size, alpha, x.data, int(x.stride), y.data, int(y.stride));
  // Success says only that the sizes agreed. A NaN or infinity among the elements shows up in
  // *result, not in the status.
  return TARN_OK;
}
// Takes single-precision views but returns a double: the kernel accumulates in double precision
// and, unlike sdsdot, the sum is not rounded back to float.
int tarn_blas_dsdot(const tarn_vec_s *X, const tarn_vec_s *Y, double *result) {
  const tarn_vec_s x = *X, y = *Y;
  TARN_CHECK_LENGTH(x.size == y.size);
  *result = tarn_blas_raw_dsdot(x.size, x.data, int(x.stride), y.data, int(y.stride));
  return TARN_OK;
}
// Same views and same check as dsdot, but with a float result. The two differ only in the kernel
// they name, so a change to the checks in one belongs in the other too.
int tarn_blas_sdot(const tarn_vec_s *X, const tarn_vec_s *Y, float *result) {
  const tarn_vec_s x = *X, y = *Y;
  TARN_CHECK_LENGTH(x.size == y.size);
  *result = tarn_blas_raw_sdot(x.size, x.data, int(x.stride), y.data, int(y.stride));
  return TARN_OK;
}
int tarn_blas_ddot(const tarn_vec_d *X, const tarn_vec_d *Y, double *result) {
  const tarn_vec_d x = *X, y = *Y;
  TARN_CHECK_LENGTH(x.size == y.size);
  *result = tarn_blas_raw_ddot(x.size, x.data, int(x.stride), y.data, int(y.stride));
  return TARN_OK;
}
// The result pointer goes straight to the kernel, which is reached only after the size check, so a
// mismatch leaves *result unwritten here just as in the real forms.
int tarn_blas_cdotu(const tarn_vec_c *X, const tarn_vec_c *Y, tarn_cplx_c *result) {
  const tarn_vec_c x = *X, y = *Y;
  TARN_CHECK_LENGTH(x.size == y.size);
  tarn_blas_raw_cdotu(x.size, x.data, int(x.stride), y.data, int(y.stride), result);
  return TARN_OK;
}
// The c form conjugates x and the u form does not, so here the order of the arguments matters. For
// one element with x = i and y = 1, cdotu gives i and cdotc gives -i; swapping x and y in cdotc
// gives the conjugate.
int tarn_blas_cdotc(const tarn_vec_c *X, const tarn_vec_c *Y, tarn_cplx_c *result) {
  const tarn_vec_c x = *X, y = *Y;
  TARN_CHECK_LENGTH(x.size == y.size);
  tarn_blas_raw_cdotc(x.size, x.data, int(x.stride), y.data, int(y.stride), result);
  return TARN_OK;
}
int tarn_blas_zdotu(const tarn_vec_z *X, const tarn_vec_z *Y, tarn_cplx_z *result) {
  const tarn_vec_z x = *X, y = *Y;
  TARN_CHECK_LENGTH(x.size == y.size);
  tarn_blas_raw_zdotu(x.size, x.data, int(x.stride), y.data, int(y.stride), result);
  return TARN_OK;
}
int tarn_blas_zdotc(const tarn_vec_z *X, const tarn_vec_z *Y, tarn_cplx_z *result) {
  const tarn_vec_z x = *X, y = *Y;
  TARN_CHECK_LENGTH(x.size == y.size);
  tarn_blas_raw_zdotc(x.size, x.data, int(x.stride), y.data, int(y.stride), result);
  return TARN_OK;
}

// -- Norms, sums of magnitudes and the index of the largest magnitude: nothing to check.
float tarn_blas_snrm2(const tarn_vec_s *X) { return tarn_blas_raw_snrm2(X->size, X->data, int(X->stride)); }
// What comes back is the norm itself and not a status, so there is no error code to test. X is
// read without a check and must point at a valid record even for an empty vector.
double tarn_blas_dnrm2(const tarn_vec_d *X) { return tarn_blas_raw_dnrm2(X->size, X->data, int(X->stride)); }
float tarn_blas_scnrm2(const tarn_vec_c *X) { return tarn_blas_raw_scnrm2(X->size, X->data, int(X->stride)); }
// Complex input, real result: the norm takes in both parts of each element, so a single element
// 3+4i gives 5.
double tarn_blas_dznrm2(const tarn_vec_z *X) {
  return tarn_blas_raw_dznrm2(X->size, X->data, int(X->stride));
}
float tarn_blas_sasum(const tarn_vec_s *X) { return tarn_blas_raw_sasum(X->size, X->data, int(X->stride)); }
double tarn_blas_dasum(const tarn_vec_d *X) { return tarn_blas_raw_dasum(X->size, X->data, int(X->stride)); }
float tarn_blas_scasum(const tarn_vec_c *X) { return tarn_blas_raw_scasum(X->size, X->data, int(X->stride)); }
// The complex sums add |re| + |im| and not the modulus. One element 3+4i contributes 7 here,
// although its norm is 5.
double tarn_blas_dzasum(const tarn_vec_z *X) {
  return tarn_blas_raw_dzasum(X->size, X->data, int(X->stride));
}
// The kernel's index is returned unchanged. It counts elements of the view and not slots of the
// underlying array, so a caller has to apply the stride itself to reach the element in storage.
size_t tarn_blas_isamax(const tarn_vec_s *X) {
  return tarn_blas_raw_isamax(X->size, X->data, int(X->stride));
}
size_t tarn_blas_idamax(const tarn_vec_d *X) {
  return tarn_blas_raw_idamax(X->size, X->data, int(X->stride));
}
// Complex elements are ranked by |re| + |im|, as in scasum, and not by modulus. Thus 3+4i (7) wins
// over 6i (6), although its modulus of 5 is the smaller one.
size_t tarn_blas_icamax(const tarn_vec_c *X) {
  return tarn_blas_raw_icamax(X->size, X->data, int(X->stride));
}
size_t tarn_blas_izamax(const tarn_vec_z *X) {
  return tarn_blas_raw_izamax(X->size, X->data, int(X->stride));
}

// -- Swap, copy (the first view is the source) and axpy.
int tarn_blas_sswap(const tarn_vec_s *X, const tarn_vec_s *Y) {
  const tarn_vec_s x = *X, y = *Y;
  TARN_CHECK_LENGTH(x.size == y.size);
  // Both vectors are written although both arrive as pointers to const: the const covers the view
  // record and not the elements its data pointer leads to. The local copies share those elements,
  // so the caller sees the exchange.
  tarn_blas_raw_sswap(x.size, x.data, int(x.stride), y.data, int(y.stride));
  return TARN_OK;
}
int tarn_blas_dswap(const tarn_vec_d *X, const tarn_vec_d *Y) {
  const tarn_vec_d x = *X, y = *Y;
  TARN_CHECK_LENGTH(x.size == y.size);
  tarn_blas_raw_dswap(x.size, x.data, int(x.stride), y.data, int(y.stride));
  return TARN_OK;
}
int tarn_blas_cswap(const tarn_vec_c *X, const tarn_vec_c *Y) {
  const tarn_vec_c x = *X, y = *Y;
  TARN_CHECK_LENGTH(x.size == y.size);
  tarn_blas_raw_cswap(x.size, x.data, int(x.stride), y.data, int(y.stride));
  return TARN_OK;
}
int tarn_blas_zswap(const tarn_vec_z *X, const tarn_vec_z *Y) {
  const tarn_vec_z x = *X, y = *Y;
  TARN_CHECK_LENGTH(x.size == y.size);
  tarn_blas_raw_zswap(x.size, x.data, int(x.stride), y.data, int(y.stride));
  return TARN_OK;
}
// Each view brings its own stride, so a copy can also gather or scatter: a source stride of 5 and
// a destination stride of 1 packs spaced elements together. To fill only part of a longer
// destination, pass a Y view whose size is cut down to X's.
int tarn_blas_scopy(const tarn_vec_s *X, const tarn_vec_s *Y) {
  const tarn_vec_s x = *X, y = *Y;
  TARN_CHECK_LENGTH(x.size == y.size);
  tarn_blas_raw_scopy(x.size, x.data, int(x.stride), y.data, int(y.stride));
  return TARN_OK;
}
int tarn_blas_dcopy(const tarn_vec_d *X, const tarn_vec_d *Y) {
  const tarn_vec_d x = *X, y = *Y;
  TARN_CHECK_LENGTH(x.size == y.size);
  tarn_blas_raw_dcopy(x.size, x.data, int(x.stride), y.data, int(y.stride));
  return TARN_OK;
}
int tarn_blas_ccopy(const tarn_vec_c *X, const tarn_vec_c *Y) {
  const tarn_vec_c x = *X, y = *Y;
  TARN_CHECK_LENGTH(x.size == y.size);
  tarn_blas_raw_ccopy(x.size, x.data, int(x.stride), y.data, int(y.stride));
  return TARN_OK;
}
int tarn_blas_zcopy(const tarn_vec_z *X, const tarn_vec_z *Y) {
  const tarn_vec_z x = *X, y = *Y;
  TARN_CHECK_LENGTH(x.size == y.size);
  tarn_blas_raw_zcopy(x.size, x.data, int(x.stride), y.data, int(y.stride));
  return TARN_OK;
}
// Adds alpha times x to y in place. Only y's elements change, and they change only after the sizes
// have matched, so a caller can correct the views and repeat a failed call without adding x twice.
int tarn_blas_saxpy(float alpha, const tarn_vec_s *X, const tarn_vec_s *Y) {
  const tarn_vec_s x = *X, y = *Y;
  TARN_CHECK_LENGTH(x.size == y.size);
  tarn_blas_raw_saxpy(x.size, alpha, x.data, int(x.stride), y.data, int(y.stride));
  return TARN_OK;
}
int tarn_blas_daxpy(double alpha, const tarn_vec_d *X, const tarn_vec_d *Y) {
  const tarn_vec_d x = *X, y = *Y;
  TARN_CHECK_LENGTH(x.size == y.size);
  tarn_blas_raw_daxpy(x.size, alpha, x.data, int(x.stride), y.data, int(y.stride));
  return TARN_OK;
}
// Complex scalars are passed by address. The pointer is handed on to the kernel without being read
// here, whereas the real forms take alpha by value.
int tarn_blas_caxpy(const tarn_cplx_c *alpha, const tarn_vec_c *X, const tarn_vec_c *Y) {
  const tarn_vec_c x = *X, y = *Y;
  TARN_CHECK_LENGTH(x.size == y.size);
  tarn_blas_raw_caxpy(x.size, alpha, x.data, int(x.stride), y.data, int(y.stride));
  return TARN_OK;
}
int tarn_blas_zaxpy(const tarn_cplx_z *alpha, const tarn_vec_z *X, const tarn_vec_z *Y) {
  const tarn_vec_z x = *X, y = *Y;
  TARN_CHECK_LENGTH(x.size == y.size);
  tarn_blas_raw_zaxpy(x.size, alpha, x.data, int(x.stride), y.data, int(y.stride));
  return TARN_OK;
}

// -- Scaling: nothing to check, nothing returned.
void tarn_blas_sscal(float alpha, const tarn_vec_s *X) {
  // Elements are scaled in place through X's data pointer while the record itself stays const.
  // With no return value, a caller gets no sign of whether anything was scaled.
  tarn_blas_raw_sscal(X->size, alpha, X->data, int(X->stride));
}
void tarn_blas_dscal(double alpha, const tarn_vec_d *X) {
  tarn_blas_raw_dscal(X->size, alpha, X->data, int(X->stride));
}
void tarn_blas_cscal(const tarn_cplx_c *alpha, const tarn_vec_c *X) {
  tarn_blas_raw_cscal(X->size, alpha, X->data, int(X->stride));
}
void tarn_blas_zscal(const tarn_cplx_z *alpha, const tarn_vec_z *X) {
  tarn_blas_raw_zscal(X->size, alpha, X->data, int(X->stride));
}
// A real factor on a complex vector: alpha comes by value, unlike in cscal, and multiplies both
// parts alike, so a factor of 2 turns 1+3i into 2+6i.
void tarn_blas_csscal(float alpha, const tarn_vec_c *X) {
  tarn_blas_raw_csscal(X->size, alpha, X->data, int(X->stride));
}
void tarn_blas_zdscal(double alpha, const tarn_vec_z *X) {
  tarn_blas_raw_zdscal(X->size, alpha, X->data, int(X->stride));
}

// -- Plane rotations. The constructors check nothing; the appliers compare the sizes first.
int tarn_blas_srotg(float *a, float *b, float *c, float *s) {
  // a and b are read and then overwritten: a receives the rotated length r and b the value z from
  // which the rotation can be rebuilt. A caller that still needs the original pair must save it
  // first. c and s are pure outputs, in the form srot takes.
  tarn_blas_raw_srotg(a, b, c, s);
  return TARN_OK;
}
int tarn_blas_drotg(double *a, double *b, double *c, double *s) {
  tarn_blas_raw_drotg(a, b, c, s);
  return TARN_OK;
}
// d1, d2 and b1 are updated in place, while b2 is only an input and so comes by value. P must have
// room for five values: a flag that tells which form the matrix has, followed by its four entries.
int tarn_blas_srotmg(float *d1, float *d2, float *b1, float b2, float *P) {
  tarn_blas_raw_srotmg(d1, d2, b1, b2, P);
  return TARN_OK;
}
int tarn_blas_drotmg(double *d1, double *d2, double *b1, double b2, double *P) {
  tarn_blas_raw_drotmg(d1, d2, b1, b2, P);
  return TARN_OK;
}
// Both vectors are overwritten: each pair (x, y) becomes (c*x + s*y, c*y - s*x). With c = 0 and s
// = 1 the pair (1, 2) becomes (2, -1). Unequal sizes would leave some elements without a partner,
// hence the check.
int tarn_blas_srot(const tarn_vec_s *X, const tarn_vec_s *Y, float c, float s) {
  const tarn_vec_s x = *X, y = *Y;
  TARN_CHECK_LENGTH(x.size == y.size);
  tarn_blas_raw_srot(x.size, x.data, int(x.stride), y.data, int(y.stride), c, s);
  return TARN_OK;
}
int tarn_blas_drot(const tarn_vec_d *X, const tarn_vec_d *Y, double c, double s) {
  const tarn_vec_d x = *X, y = *Y;
  TARN_CHECK_LENGTH(x.size == y.size);
  tarn_blas_raw_drot(x.size, x.data, int(x.stride), y.data, int(y.stride), c, s);
  return TARN_OK;
}
// P is the five-value array that srotmg fills. It is passed on unread, and the flag in its first
// place decides which of the four matrix entries the kernel uses, so the array should be kept
// whole between the two calls.
int tarn_blas_srotm(const tarn_vec_s *X, const tarn_vec_s *Y, const float *P) {
  const tarn_vec_s x = *X, y = *Y;
  TARN_CHECK_LENGTH(x.size == y.size);
  tarn_blas_raw_srotm(x.size, x.data, int(x.stride), y.data, int(y.stride), P);
  return TARN_OK;
}
int tarn_blas_drotm(const tarn_vec_d *X, const tarn_vec_d *Y, const double *P) {
  const tarn_vec_d x = *X, y = *Y;
  TARN_CHECK_LENGTH(x.size == y.size);
  tarn_blas_raw_drotm(x.size, x.data, int(x.stride), y.data, int(y.stride), P);
  return TARN_OK;
}
// END level-1 views

// ==== Level 2: general and symmetric/Hermitian products ====
// BEGIN level-2 products views
namespace l2_products {

// gemv and gbmv: NoTrans needs x as long as a row and y as long as a column; Trans and
// ConjTrans the other way round; any other selector is rejected. One check, one line.
template <class Mat, class Vec>
int check_general(CBLAS_TRANSPOSE trans, const Mat *A, const Vec *X, const Vec *Y) {
  // Selector and shape are tested together, so a shape that fits only the other orientation does
  // not pass. For a 2x3 A, CblasNoTrans needs 3 elements in x and 2 in y; an x of 2 and a y of 3
  // is accepted only with a transposing selector.
  const bool plain = trans == CblasNoTrans && A->cols == X->size && A->rows == Y->size;
  // Conjugation changes values but not the shape, so CblasTrans and CblasConjTrans share one test.
  const bool transposed =
      (trans == CblasTrans || trans == CblasConjTrans) && A->rows == X->size && A->cols == Y->size;
  // An unknown selector makes both flags false and is therefore reported in the same way as a
  // wrong length. For a square A with vectors of its order, this is the one way the check can
  // still fail.
  TARN_CHECK_LENGTH(plain || transposed);
  // The callers go on to the kernel only when this value converts to false, so the checks depend
  // on TARN_OK being zero and on failure codes being nonzero.
  return TARN_OK;
}

// symv, sbmv, hemv, hbmv: a square A, then x and y as long as its order.
template <class Mat, class Vec>
int check_symmetric(const Mat *A, const Vec *X, const Vec *Y) {
  // Must come first: once rows and cols are known to be equal, A->cols can stand for the order in
  // the two checks below and in the kernel call that follows in the caller.
  TARN_CHECK_SQUARE(A);
  // A failure here ends the checks, so y's length is reported only when x's is right. Which
  // triangle is stored has no bearing on any of these shapes, which is why Uplo is not a
  // parameter.
  TARN_CHECK_LENGTH(A->cols == X->size);
  TARN_CHECK_LENGTH(A->cols == Y->size);
  return TARN_OK;
}

}  // namespace l2_products

extern "C" {
// clang-format off
#define TARN_VIEWS_GENERAL(p, S, M, V)                                                                           \
  TARNBLAS_API int tarn_blas_##p##gemv(CBLAS_TRANSPOSE TransA, S alpha, const M *A, const V *X, S beta, V *Y) { \
    if (const int rc = l2_products::check_general(TransA, A, X, Y)) return rc;                                               \
    tarn_blas_raw_##p##gemv(TransA, A->rows, A->cols, alpha, A->data, int(A->ld), X->data, int(X->stride), beta, \
                            Y->data, int(Y->stride));                                                           \
    return TARN_OK;                                                                                             \
  }                                                                                                             \
  TARNBLAS_API int tarn_blas_##p##gbmv(CBLAS_TRANSPOSE TransA, size_t KL, size_t KU, S alpha, const M *A,       \
                                       const V *X, S beta, V *Y) {                                              \
    if (const int rc = l2_products::check_general(TransA, A, X, Y)) return rc;                                               \
    tarn_blas_raw_##p##gbmv(TransA, A->rows, A->cols, KL, KU, alpha, A->data, int(A->ld), X->data,              \
                            int(X->stride), beta, Y->data, int(Y->stride));                                     \
    return TARN_OK;                                                                                             \
  }
// Each line defines gemv and gbmv for one prefix. For the band form, rows and cols are those of
// the full matrix and not of the band array, since they are compared with the vector lengths: a
// 5x5 tridiagonal A has rows = cols = 5 and KL = KU = 1, and its ld must be at least KL + KU + 1 =
// 3. KL and KU are handed on as given. Real scalars travel by value and complex ones by address,
// which is what the S argument selects.
TARN_VIEWS_GENERAL(s, float, tarn_mat_s, tarn_vec_s)
TARN_VIEWS_GENERAL(d, double, tarn_mat_d, tarn_vec_d)
TARN_VIEWS_GENERAL(c, const tarn_cplx_c *, tarn_mat_c, tarn_vec_c)
TARN_VIEWS_GENERAL(z, const tarn_cplx_z *, tarn_mat_z, tarn_vec_z)

// sym = symv/hemv, band = sbmv/hbmv, packed = spmv/hpmv; R the element type of the packed array.
#define TARN_VIEWS_SYMMETRIC(p, sym, band, packed, S, R, M, V)                                                  \
  TARNBLAS_API int tarn_blas_##p##sym(CBLAS_UPLO Uplo, S alpha, const M *A, const V *X, S beta, V *Y) {         \
    if (const int rc = l2_products::check_symmetric(A, X, Y)) return rc;                                                     \
    tarn_blas_raw_##p##sym(Uplo, A->cols, alpha, A->data, int(A->ld), X->data, int(X->stride), beta, Y->data,   \
                           int(Y->stride));                                                                     \
    return TARN_OK;                                                                                             \
  }                                                                                                             \
  TARNBLAS_API int tarn_blas_##p##band(CBLAS_UPLO Uplo, size_t K, S alpha, const M *A, const V *X, S beta,      \
                                       V *Y) {                                                                  \
    if (const int rc = l2_products::check_symmetric(A, X, Y)) return rc;                                                     \
    tarn_blas_raw_##p##band(Uplo, A->cols, K, alpha, A->data, int(A->ld), X->data, int(X->stride), beta,        \
                            Y->data, int(Y->stride));                                                           \
    return TARN_OK;                                                                                             \
  }                                                                                                             \
  TARNBLAS_API int tarn_blas_##p##packed(CBLAS_UPLO Uplo, S alpha, const R *Ap, const V *X, S beta, V *Y) {     \
    tarn_blas_raw_##p##packed(Uplo, X->size, alpha, Ap, X->data, int(X->stride), beta, Y->data,                 \
                              int(Y->stride));                                                                  \
    return TARN_OK;                                                                                             \
  }
TARN_VIEWS_SYMMETRIC(s, symv, sbmv, spmv, float, float, tarn_mat_s, tarn_vec_s)
TARN_VIEWS_SYMMETRIC(d, symv, sbmv, spmv, double, double, tarn_mat_d, tarn_vec_d)
TARN_VIEWS_SYMMETRIC(c, hemv, hbmv, hpmv, const tarn_cplx_c *, float, tarn_mat_c, tarn_vec_c)
TARN_VIEWS_SYMMETRIC(z, hemv, hbmv, hpmv, const tarn_cplx_z *, double, tarn_mat_z, tarn_vec_z)
// clang-format on
}
// END level-2 products views

// ==== Level 2: triangular products and solves ====
// BEGIN level-2 triangular views
// The full and band forms check that A is square, then that its order is X's length, and
// pass A.rows as N; the packed forms take N from X and check nothing.
namespace {

// Kernel signature shared by the full-storage product and solve. R is the real type of the storage
// even for complex matrices, so the s and c kernels fit one alias and the d and z kernels the
// other. The order is a size_t, while the leading dimension and the increment are int.
template <class R>
using tri_full_raw = void (*)(CBLAS_UPLO, CBLAS_TRANSPOSE, CBLAS_DIAG, size_t, const R *, int, R *, int);
// As above, with the number of off-diagonals K as a second size_t straight after the order.
// Swapping the two in a call would still compile.
template <class R>
using tri_band_raw = void (*)(CBLAS_UPLO, CBLAS_TRANSPOSE, CBLAS_DIAG, size_t, size_t, const R *, int, R *,
                              int);
// Packed storage has no leading dimension, so the only int left is x's increment.
template <class R>
using tri_packed_raw = void (*)(CBLAS_UPLO, CBLAS_TRANSPOSE, CBLAS_DIAG, size_t, const R *, R *, int);

// Serves both trmv and trsv; the kernel passed as raw decides which. x is operand and result at
// once, so a caller that needs the old vector must keep a copy.
template <class R, class Mat, class Vec>
int triangular_full(tri_full_raw<R> raw, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag,
                    const Mat *A, const Vec *X) {
  // A shallow copy: a and x are new records over the caller's elements. The kernel's results
  // therefore land in the caller's vector, while the records A and X point at are left alone.
  const Mat a = *A;
  const Vec x = *X;
  // The macro takes a pointer to a view, hence the address of the local copy. Without this check a
  // 3x4 A with 4 elements in x would pass the length check below, and the kernel would be told an
  // order of 3.
  TARN_CHECK_SQUARE(&a);
  // Compares with cols although rows is what the kernel gets; the square check above has made the
  // two equal.
  TARN_CHECK_LENGTH(a.cols == x.size);
  raw(Uplo, TransA, Diag, a.rows, a.data, int(a.ld), x.data, int(x.stride));
  // The kernel returns nothing, so the status covers the shapes alone. In a solve, a zero on the
  // diagonal is not looked for here and does not change the returned value.
  return TARN_OK;
}

// Band counterpart of triangular_full, for tbmv and tbsv, with the same checks in the same order.
template <class R, class Mat, class Vec>
int triangular_band(tri_band_raw<R> raw, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, size_t K,
                    const Mat *A, const Vec *X) {
  const Mat a = *A;
  const Vec x = *X;
  TARN_CHECK_SQUARE(&a);
  TARN_CHECK_LENGTH(a.cols == x.size);
  // The kernel's order is a.rows, the order of the whole matrix, and K follows it as the number of
  // off-diagonals on the stored side. K takes no part in the checks: the caller must supply
  // storage with an ld of at least K + 1, so at least 3 for K = 2.
  raw(Uplo, TransA, Diag, a.rows, K, a.data, int(a.ld), x.data, int(x.stride));
  return TARN_OK;
}

// Ap is a bare pointer without a length, so the caller must guarantee that it covers the triangle
// of X's order: n(n+1)/2 elements, which is 10 for n = 4. In the complex forms R is still the real
// type and the same triangle takes 20 reals.
template <class R, class Vec>
int triangular_packed(tri_packed_raw<R> raw, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag,
                      const R *Ap, const Vec *X) {
  // X's size is the only source of the order here. A view that is longer than intended makes the
  // kernel walk a larger triangle of Ap, as there is no second size to contradict it.
  const Vec x = *X;
  raw(Uplo, TransA, Diag, x.size, Ap, x.data, int(x.stride));
  return TARN_OK;
}

}  // namespace

// Defines three functions for one precision and one operation: p = z with op = sv gives
// tarn_blas_ztrsv, tarn_blas_ztbsv and tarn_blas_ztpsv. The prefix also picks the view types by
// name, whereas R is given separately because it is the real storage type.
#define TARN_TRIANGULAR_VIEWS(p, R, op)                                                                      \
  int tarn_blas_##p##tr##op(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, const tarn_mat_##p *A, \
                            tarn_vec_##p *X) {                                                               \
    return triangular_full<R>(tarn_blas_raw_##p##tr##op, Uplo, TransA, Diag, A, X);                          \
  }                                                                                                          \
  int tarn_blas_##p##tb##op(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, size_t K,              \
                            const tarn_mat_##p *A, tarn_vec_##p *X) {                                        \
    return triangular_band<R>(tarn_blas_raw_##p##tb##op, Uplo, TransA, Diag, K, A, X);                       \
  }                                                                                                          \
  int tarn_blas_##p##tp##op(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, const R *Ap,           \
                            tarn_vec_##p *X) {                                                               \
    return triangular_packed<R>(tarn_blas_raw_##p##tp##op, Uplo, TransA, Diag, Ap, X);                       \
  }
// R must go with the prefix: float for s and c, double for d and z. A wrong pairing does not
// compile, since a kernel's address does not convert to the function pointer type built from the
// other R.
TARN_TRIANGULAR_VIEWS(s, float, mv)
TARN_TRIANGULAR_VIEWS(d, double, mv)
TARN_TRIANGULAR_VIEWS(c, float, mv)
TARN_TRIANGULAR_VIEWS(z, double, mv)
TARN_TRIANGULAR_VIEWS(s, float, sv)
TARN_TRIANGULAR_VIEWS(d, double, sv)
TARN_TRIANGULAR_VIEWS(c, float, sv)
TARN_TRIANGULAR_VIEWS(z, double, sv)
#undef TARN_TRIANGULAR_VIEWS
// END level-2 triangular views

// ==== Level 2: rank-1 and rank-2 updates ====
// BEGIN level-2 updates views
// The vectors' stride fields count elements and go to the kernels as their int increments.

int tarn_blas_sger(float alpha, const tarn_vec_s *X, const tarn_vec_s *Y, tarn_mat_s *A) {
  // The update adds alpha * x * y^T, so x runs down a column and y along a row: a 2x3 A takes 2
  // elements in x and 3 in y. Exchanged vectors are caught unless A is square, where both orders
  // fit.
  TARN_CHECK_LENGTH(X->size == A->rows && Y->size == A->cols);
  tarn_blas_raw_sger(A->rows, A->cols, alpha, X->data, int(X->stride), Y->data, int(Y->stride), A->data,
                     int(A->ld));
  return TARN_OK;
}
int tarn_blas_dger(double alpha, const tarn_vec_d *X, const tarn_vec_d *Y, tarn_mat_d *A) {
  TARN_CHECK_LENGTH(X->size == A->rows && Y->size == A->cols);
  tarn_blas_raw_dger(A->rows, A->cols, alpha, X->data, int(X->stride), Y->data, int(Y->stride), A->data,
                     int(A->ld));
  return TARN_OK;
}
// The complex forms check each vector on its own line, so a short x or y is never read past its
// end.
int tarn_blas_cgeru(const tarn_cplx_c *alpha, const tarn_vec_c *X, const tarn_vec_c *Y, tarn_mat_c *A) {
  // x is settled before y, so when both lengths are wrong it is x's that gets reported.
  TARN_CHECK_LENGTH(X->size == A->rows);
  TARN_CHECK_LENGTH(Y->size == A->cols);
  tarn_blas_raw_cgeru(A->rows, A->cols, alpha, X->data, int(X->stride), Y->data, int(Y->stride), A->data,
                      int(A->ld));
  return TARN_OK;
}
int tarn_blas_zgeru(const tarn_cplx_z *alpha, const tarn_vec_z *X, const tarn_vec_z *Y, tarn_mat_z *A) {
  TARN_CHECK_LENGTH(X->size == A->rows);
  TARN_CHECK_LENGTH(Y->size == A->cols);
  tarn_blas_raw_zgeru(A->rows, A->cols, alpha, X->data, int(X->stride), Y->data, int(Y->stride), A->data,
                      int(A->ld));
  return TARN_OK;
}
// The c form conjugates y where cgeru does not; checks and arguments are otherwise the same. With
// alpha = 1, x = 1 and y = i, cgeru adds i to the element and cgerc adds -i.
int tarn_blas_cgerc(const tarn_cplx_c *alpha, const tarn_vec_c *X, const tarn_vec_c *Y, tarn_mat_c *A) {
  TARN_CHECK_LENGTH(X->size == A->rows);
  TARN_CHECK_LENGTH(Y->size == A->cols);
  tarn_blas_raw_cgerc(A->rows, A->cols, alpha, X->data, int(X->stride), Y->data, int(Y->stride), A->data,
                      int(A->ld));
  return TARN_OK;
}
int tarn_blas_zgerc(const tarn_cplx_z *alpha, const tarn_vec_z *X, const tarn_vec_z *Y, tarn_mat_z *A) {
  TARN_CHECK_LENGTH(X->size == A->rows);
  TARN_CHECK_LENGTH(Y->size == A->cols);
  tarn_blas_raw_zgerc(A->rows, A->cols, alpha, X->data, int(X->stride), Y->data, int(Y->stride), A->data,
                      int(A->ld));
  return TARN_OK;
}

// Adds alpha * x * x^T, which is symmetric, so only the triangle named by Uplo is updated. A
// caller that reads the other triangle afterwards finds the old values there.
int tarn_blas_ssyr(CBLAS_UPLO Uplo, float alpha, const tarn_vec_s *X, tarn_mat_s *A) {
  // Needed before A->rows can serve as the order below: it is the only size handed to the kernel
  // and has to hold for the columns as well.
  TARN_CHECK_SQUARE(A);
  TARN_CHECK_LENGTH(X->size == A->rows);
  tarn_blas_raw_ssyr(Uplo, A->rows, alpha, X->data, int(X->stride), A->data, int(A->ld));
  return TARN_OK;
}
int tarn_blas_dsyr(CBLAS_UPLO Uplo, double alpha, const tarn_vec_d *X, tarn_mat_d *A) {
  TARN_CHECK_SQUARE(A);
  TARN_CHECK_LENGTH(X->size == A->rows);
  tarn_blas_raw_dsyr(Uplo, A->rows, alpha, X->data, int(X->stride), A->data, int(A->ld));
  return TARN_OK;
}
// alpha is a plain real and not a complex pointer as in cgeru: x * x^H has a real diagonal, and
// only a real factor keeps the result Hermitian.
int tarn_blas_cher(CBLAS_UPLO Uplo, float alpha, const tarn_vec_c *X, tarn_mat_c *A) {
  TARN_CHECK_SQUARE(A);
  TARN_CHECK_LENGTH(X->size == A->rows);
  tarn_blas_raw_cher(Uplo, A->rows, alpha, X->data, int(X->stride), A->data, int(A->ld));
  return TARN_OK;
}
int tarn_blas_zher(CBLAS_UPLO Uplo, double alpha, const tarn_vec_z *X, tarn_mat_z *A) {
  TARN_CHECK_SQUARE(A);
  TARN_CHECK_LENGTH(X->size == A->rows);
  tarn_blas_raw_zher(Uplo, A->rows, alpha, X->data, int(X->stride), A->data, int(A->ld));
  return TARN_OK;
}
// Packed rank-1: the order comes from X, and there is nothing to compare it with.
int tarn_blas_sspr(CBLAS_UPLO Uplo, float alpha, const tarn_vec_s *X, float *Ap) {
  // Ap has no recorded length, so it must hold the whole triangle for X's size: 3 elements in x
  // mean 6 elements in Ap.
  tarn_blas_raw_sspr(Uplo, X->size, alpha, X->data, int(X->stride), Ap);
  return TARN_OK;
}
int tarn_blas_dspr(CBLAS_UPLO Uplo, double alpha, const tarn_vec_d *X, double *Ap) {
  tarn_blas_raw_dspr(Uplo, X->size, alpha, X->data, int(X->stride), Ap);
  return TARN_OK;
}
// Ap is an array of plain floats with two for each complex element, so an x of 3 elements needs 12
// floats. alpha is real for the same reason as in cher.
int tarn_blas_chpr(CBLAS_UPLO Uplo, float alpha, const tarn_vec_c *X, float *Ap) {
  tarn_blas_raw_chpr(Uplo, X->size, alpha, X->data, int(X->stride), Ap);
  return TARN_OK;
}
int tarn_blas_zhpr(CBLAS_UPLO Uplo, double alpha, const tarn_vec_z *X, double *Ap) {
  tarn_blas_raw_zhpr(Uplo, X->size, alpha, X->data, int(X->stride), Ap);
  return TARN_OK;
}

// Adds alpha * (x * y^T + y * x^T). Each vector serves once as the column and once as the row, so
// both must have A's full order, unlike in sger, where the two lengths may differ.
int tarn_blas_ssyr2(CBLAS_UPLO Uplo, float alpha, const tarn_vec_s *X, const tarn_vec_s *Y, tarn_mat_s *A) {
  TARN_CHECK_SQUARE(A);
  TARN_CHECK_LENGTH(X->size == A->cols);
  TARN_CHECK_LENGTH(Y->size == A->cols);
  // Passes A->cols where ssyr passes A->rows; after the square check this is the same number.
  tarn_blas_raw_ssyr2(Uplo, A->cols, alpha, X->data, int(X->stride), Y->data, int(Y->stride), A->data,
                      int(A->ld));
  return TARN_OK;
}
int tarn_blas_dsyr2(CBLAS_UPLO Uplo, double alpha, const tarn_vec_d *X, const tarn_vec_d *Y, tarn_mat_d *A) {
  TARN_CHECK_SQUARE(A);
  TARN_CHECK_LENGTH(X->size == A->cols);
  TARN_CHECK_LENGTH(Y->size == A->cols);
  tarn_blas_raw_dsyr2(Uplo, A->cols, alpha, X->data, int(X->stride), Y->data, int(Y->stride), A->data,
                      int(A->ld));
  return TARN_OK;
}
// Here alpha is complex and comes by address, unlike in cher: the second term uses its conjugate,
// so the two terms together stay Hermitian for a complex factor too.
int tarn_blas_cher2(CBLAS_UPLO Uplo, const tarn_cplx_c *alpha, const tarn_vec_c *X, const tarn_vec_c *Y,
                    tarn_mat_c *A) {
  TARN_CHECK_SQUARE(A);
  TARN_CHECK_LENGTH(X->size == A->cols);
  TARN_CHECK_LENGTH(Y->size == A->cols);
  tarn_blas_raw_cher2(Uplo, A->cols, alpha, X->data, int(X->stride), Y->data, int(Y->stride), A->data,
                      int(A->ld));
  return TARN_OK;
}
int tarn_blas_zher2(CBLAS_UPLO Uplo, const tarn_cplx_z *alpha, const tarn_vec_z *X, const tarn_vec_z *Y,
                    tarn_mat_z *A) {
  TARN_CHECK_SQUARE(A);
  TARN_CHECK_LENGTH(X->size == A->cols);
  TARN_CHECK_LENGTH(Y->size == A->cols);
  tarn_blas_raw_zher2(Uplo, A->cols, alpha, X->data, int(X->stride), Y->data, int(Y->stride), A->data,
                      int(A->ld));
  return TARN_OK;
}
// Packed rank-2: the order comes from X; a Y of another size would be read short or partly, so
// it is rejected.
int tarn_blas_sspr2(CBLAS_UPLO Uplo, float alpha, const tarn_vec_s *X, const tarn_vec_s *Y, float *Ap) {
  // X is the reference because it supplies the order for the kernel. Two empty vectors agree and
  // go through with an order of 0. The length of Ap remains the caller's responsibility.
  TARN_CHECK_LENGTH(Y->size == X->size);
  tarn_blas_raw_sspr2(Uplo, X->size, alpha, X->data, int(X->stride), Y->data, int(Y->stride), Ap);
  return TARN_OK;
}
int tarn_blas_dspr2(CBLAS_UPLO Uplo, double alpha, const tarn_vec_d *X, const tarn_vec_d *Y, double *Ap) {
  TARN_CHECK_LENGTH(Y->size == X->size);
  tarn_blas_raw_dspr2(Uplo, X->size, alpha, X->data, int(X->stride), Y->data, int(Y->stride), Ap);
  return TARN_OK;
}
// Combines the conventions of cher2 and chpr: alpha is complex and passed by address, and Ap
// counts floats, two for each stored element.
int tarn_blas_chpr2(CBLAS_UPLO Uplo, const tarn_cplx_c *alpha, const tarn_vec_c *X, const tarn_vec_c *Y,
                    float *Ap) {
  TARN_CHECK_LENGTH(Y->size == X->size);
  tarn_blas_raw_chpr2(Uplo, X->size, alpha, X->data, int(X->stride), Y->data, int(Y->stride), Ap);
  return TARN_OK;
}
int tarn_blas_zhpr2(CBLAS_UPLO Uplo, const tarn_cplx_z *alpha, const tarn_vec_z *X, const tarn_vec_z *Y,
                    double *Ap) {
  TARN_CHECK_LENGTH(Y->size == X->size);
  tarn_blas_raw_zhpr2(Uplo, X->size, alpha, X->data, int(X->stride), Y->data, int(Y->stride), Ap);
  return TARN_OK;
}
// END level-2 updates views

// ==== Level 3 ====
// BEGIN level-3 gemm views
namespace gemm_views {

// The shape of op(X): X's for CblasNoTrans, transposed for any other value.
template <class V>
size_t op_rows(CBLAS_TRANSPOSE trans, const V *X) {
  // A 2x3 X has 2 rows as it stands and 3 once transposed. CblasConjTrans takes the same branch as
  // CblasTrans, since conjugation leaves the shape alone.
  return trans == CblasNoTrans ? X->rows : X->cols;
}
template <class V>
size_t op_cols(CBLAS_TRANSPOSE trans, const V *X) {
  // Mirror of op_rows: the two must branch on the same condition, or the shape checks in gemm
  // would compare sizes from different orientations.
  return trans == CblasNoTrans ? X->cols : X->rows;
}

// Checks the shapes the product uses, the caller's K included, then calls the raw kernel.
template <class V, class S, class Raw>
int gemm(Raw raw, CBLAS_TRANSPOSE TransA, CBLAS_TRANSPOSE TransB, size_t K, S alpha, const V *A, const V *B,
         S beta, V *C) {
  // The inner dimensions must meet. With op(A) 2x3 and op(B) 3x4 this compares 3 with 3, and the
  // next two checks then require C to be 2x4.
  TARN_CHECK_LENGTH(op_rows(TransB, B) == op_cols(TransA, A));
  TARN_CHECK_LENGTH(C->rows == op_rows(TransA, A));
  TARN_CHECK_LENGTH(C->cols == op_cols(TransB, B));
  // K could be derived from A, but the caller states it and the kernel uses it as the inner
  // length, so it must agree exactly. In the 2x3 by 3x4 case only K = 3 passes; a smaller K does
  // not give a partial product. Through the first check K then equals op(B)'s rows too.
  TARN_CHECK_LENGTH(K == op_cols(TransA, A));
  // The outer sizes are taken from C, which by now match op(A)'s rows and op(B)'s columns. The
  // selectors go along unchanged, because the kernel gets A and B as stored and has to apply the
  // transposition itself.
  raw(TransA, TransB, C->rows, C->cols, K, alpha, A->data, int(A->ld), B->data, int(B->ld), beta, C->data,
      int(C->ld));
  return TARN_OK;
}

}  // namespace gemm_views

extern "C" {
// The kernel is passed as an argument and its type deduced, so the four precisions share one set
// of checks. alpha and beta share the template parameter S and so must have exactly the same type.
TARNBLAS_API int tarn_blas_sgemm(CBLAS_TRANSPOSE TransA, CBLAS_TRANSPOSE TransB, size_t K, float alpha,
                                 const tarn_mat_s *A, const tarn_mat_s *B, float beta, tarn_mat_s *C) {
  return gemm_views::gemm(tarn_blas_raw_sgemm, TransA, TransB, K, alpha, A, B, beta, C);
}
TARNBLAS_API int tarn_blas_dgemm(CBLAS_TRANSPOSE TransA, CBLAS_TRANSPOSE TransB, size_t K, double alpha,
                                 const tarn_mat_d *A, const tarn_mat_d *B, double beta, tarn_mat_d *C) {
  return gemm_views::gemm(tarn_blas_raw_dgemm, TransA, TransB, K, alpha, A, B, beta, C);
}
// S becomes a pointer to a complex value here. The shared template only forwards alpha and beta,
// so the same body works for values and for pointers.
TARNBLAS_API int tarn_blas_cgemm(CBLAS_TRANSPOSE TransA, CBLAS_TRANSPOSE TransB, size_t K,
                                 const tarn_cplx_c *alpha, const tarn_mat_c *A, const tarn_mat_c *B,
                                 const tarn_cplx_c *beta, tarn_mat_c *C) {
  return gemm_views::gemm(tarn_blas_raw_cgemm, TransA, TransB, K, alpha, A, B, beta, C);
}
TARNBLAS_API int tarn_blas_zgemm(CBLAS_TRANSPOSE TransA, CBLAS_TRANSPOSE TransB, size_t K,
                                 const tarn_cplx_z *alpha, const tarn_mat_z *A, const tarn_mat_z *B,
                                 const tarn_cplx_z *beta, tarn_mat_z *C) {
  return gemm_views::gemm(tarn_blas_raw_zgemm, TransA, TransB, K, alpha, A, B, beta, C);
}
}  // extern "C"
// END level-3 gemm views

// BEGIN level-3 other views
namespace l3_views {

// symm and hemm: A square, then the product's shapes for the side A is on.
template <class V, class S, class Raw>
int symm(Raw raw, CBLAS_SIDE Side, CBLAS_UPLO Uplo, S alpha, const V *A, const V *B, S beta, V *C) {
  // The branches below use A->rows and A->cols interchangeably as A's order, which holds only
  // after this check.
  TARN_CHECK_SQUARE(A);
  // On the left A multiplies B's columns, so its order is B's row count: a 2x2 A goes with a 2x5 B
  // and a 2x5 C.
  if (Side == CblasLeft) {
    TARN_CHECK_LENGTH(B->rows == A->cols);
    TARN_CHECK_LENGTH(C->rows == A->rows);
    TARN_CHECK_LENGTH(C->cols == B->cols);
  } else {
    // On the right A multiplies B's rows, so the same 2x5 B and C need a 5x5 A. Any Side other
    // than CblasLeft is checked this way too, and the kernel receives the value as the caller gave
    // it.
    TARN_CHECK_LENGTH(B->cols == A->rows);
    TARN_CHECK_LENGTH(C->rows == B->rows);
    TARN_CHECK_LENGTH(C->cols == A->cols);
  }
  // The kernel gets C's dimensions and no separate order for A, which follows from Side: C->rows
  // on the left and C->cols on the right.
  raw(Side, Uplo, C->rows, C->cols, alpha, A->data, int(A->ld), B->data, int(B->ld), beta, C->data,
      int(C->ld));
  return TARN_OK;
}

// syrk and herk: C square, op(A) has C's order as its rows; K is op(A)'s other dimension.
template <class V, class SA, class SB, class Raw>
int syrk(Raw raw, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, SA alpha, const V *A, SB beta, V *C) {
  // The product of op(A) with its own transpose is square, and C->rows alone is passed on as its
  // order.
  TARN_CHECK_SQUARE(C);
  // Anything but CblasNoTrans counts as transposed, both for the length check and for the choice
  // of K below.
  const bool notrans = Trans == CblasNoTrans;
  if (notrans) {
    TARN_CHECK_LENGTH(A->rows == C->rows);
  } else {
    TARN_CHECK_LENGTH(A->cols == C->rows);
  }
  // K is derived here and not asked of the caller as in gemm. A 3x5 A needs a 3x3 C with K = 5
  // when not transposed, and a 5x5 C with K = 3 when transposed.
  raw(Uplo, Trans, C->rows, notrans ? A->cols : A->rows, alpha, A->data, int(A->ld), beta, C->data,
      int(C->ld));
  return TARN_OK;
}

// syr2k and her2k: C square, op(A) and op(B) both C's order by the same K.
template <class V, class SA, class SB, class Raw>
int syr2k(Raw raw, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, SA alpha, const V *A, const V *B, SB beta, V *C) {
  // alpha and beta have separate types in this template because her2k pairs a complex alpha,
  // passed by address, with a real beta passed by value.
  TARN_CHECK_SQUARE(C);
  const bool notrans = Trans == CblasNoTrans;
  if (notrans) {
    TARN_CHECK_LENGTH(A->rows == C->rows);
    TARN_CHECK_LENGTH(B->rows == C->rows);
    // A single K goes to the kernel for both operands, and it is read from A, so B has to be shown
    // to have the same inner dimension.
    TARN_CHECK_LENGTH(B->cols == A->cols);
  } else {
    TARN_CHECK_LENGTH(A->cols == C->rows);
    TARN_CHECK_LENGTH(B->cols == C->rows);
    // In the transposed case the inner dimension is the row count. With a 4x3 A, C must be 3x3, B
    // must be 4x3 as well, and K is 4.
    TARN_CHECK_LENGTH(B->rows == A->rows);
  }
  raw(Uplo, Trans, C->rows, notrans ? A->cols : A->rows, alpha, A->data, int(A->ld), B->data, int(B->ld),
      beta, C->data, int(C->ld));
  return TARN_OK;
}

// trmm and trsm: A square, of B's order on the side A is on.
template <class V, class S, class Raw>
int triangular(Raw raw, CBLAS_SIDE Side, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, S alpha,
               const V *A, V *B) {
  // Being square also explains why TransA plays no part in the checks: a transposed A has the same
  // shape.
  TARN_CHECK_SQUARE(A);
  // For a 4x2 B, A is 4x4 on the left and 2x2 on the right. There is no C to check, because B is
  // both the operand and the place where the result is written.
  if (Side == CblasLeft) {
    TARN_CHECK_LENGTH(A->rows == B->rows);
  } else {
    TARN_CHECK_LENGTH(A->rows == B->cols);
  }
  // The sizes passed are B's; the kernel can tell A's order from Side. As with trsv, the status
  // says nothing about a zero on the diagonal in a solve.
  raw(Side, Uplo, TransA, Diag, B->rows, B->cols, alpha, A->data, int(A->ld), B->data, int(B->ld));
  return TARN_OK;
}

}  // namespace l3_views

extern "C" {

// Only the kernel differs between trmm and trsm, so both go through the same checks. S serves for
// alpha and beta alike, which fits the symmetric updates but not the Hermitian ones, where some
// scalars are real; those have a macro of their own below.
#define TARN_L3_VIEWS(p, V, S)                                                                              \
  TARNBLAS_API int tarn_blas_##p##symm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, S alpha, const V *A, const V *B,   \
                                       S beta, V *C) {                                                      \
    return l3_views::symm(tarn_blas_raw_##p##symm, Side, Uplo, alpha, A, B, beta, C);                       \
  }                                                                                                         \
  TARNBLAS_API int tarn_blas_##p##syrk(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, S alpha, const V *A, S beta, \
                                       V *C) {                                                              \
    return l3_views::syrk(tarn_blas_raw_##p##syrk, Uplo, Trans, alpha, A, beta, C);                         \
  }                                                                                                         \
  TARNBLAS_API int tarn_blas_##p##syr2k(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, S alpha, const V *A,        \
                                        const V *B, S beta, V *C) {                                         \
    return l3_views::syr2k(tarn_blas_raw_##p##syr2k, Uplo, Trans, alpha, A, B, beta, C);                    \
  }                                                                                                         \
  TARNBLAS_API int tarn_blas_##p##trmm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA,            \
                                       CBLAS_DIAG Diag, S alpha, const V *A, V *B) {                        \
    return l3_views::triangular(tarn_blas_raw_##p##trmm, Side, Uplo, TransA, Diag, alpha, A, B);            \
  }                                                                                                         \
  TARNBLAS_API int tarn_blas_##p##trsm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA,            \
                                       CBLAS_DIAG Diag, S alpha, const V *A, V *B) {                        \
    return l3_views::triangular(tarn_blas_raw_##p##trsm, Side, Uplo, TransA, Diag, alpha, A, B);            \
  }
// The complex prefixes get these symmetric forms as well as the Hermitian ones: csyrk multiplies
// by the plain transpose and cherk by the conjugate transpose, so one cannot stand in for the
// other.
TARN_L3_VIEWS(s, tarn_mat_s, float)
TARN_L3_VIEWS(d, tarn_mat_d, double)
TARN_L3_VIEWS(c, tarn_mat_c, const tarn_cplx_c *)
TARN_L3_VIEWS(z, tarn_mat_z, const tarn_cplx_z *)
#undef TARN_L3_VIEWS

// The Hermitian operations: complex alpha for hemm and her2k, real alpha for herk, real beta
// for herk and her2k.
#define TARN_L3_HERM_VIEWS(p, V, C, R)                                                                      \
  TARNBLAS_API int tarn_blas_##p##hemm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, const C *alpha, const V *A,        \
                                       const V *B, const C *beta, V *Cm) {                                  \
    return l3_views::symm(tarn_blas_raw_##p##hemm, Side, Uplo, alpha, A, B, beta, Cm);                      \
  }                                                                                                         \
  TARNBLAS_API int tarn_blas_##p##herk(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, R alpha, const V *A, R beta, \
                                       V *Cm) {                                                             \
    return l3_views::syrk(tarn_blas_raw_##p##herk, Uplo, Trans, alpha, A, beta, Cm);                        \
  }                                                                                                         \
  TARNBLAS_API int tarn_blas_##p##her2k(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, const C *alpha, const V *A, \
                                        const V *B, R beta, V *Cm) {                                        \
    return l3_views::syr2k(tarn_blas_raw_##p##her2k, Uplo, Trans, alpha, A, B, beta, Cm);                   \
  }
TARN_L3_HERM_VIEWS(c, tarn_mat_c, tarn_cplx_c, float)
TARN_L3_HERM_VIEWS(z, tarn_mat_z, tarn_cplx_z, double)
#undef TARN_L3_HERM_VIEWS

}  // extern "C"
// END level-3 other views
