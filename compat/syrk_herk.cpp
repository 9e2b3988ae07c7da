// syrk_herk.cpp: the standard symmetric and Hermitian rank-k updates ?syrk (s, d, c, z) and
// ?herk (c, z) through the Fortran interface and CBLAS: C := alpha*op(A)*op(A)^T + beta*C (^H and
// real alpha, beta for herk) on one triangle of C, column-major, checked in the reference's
// order, then one call of the level-3 driver on the column-major strides.
#include "level3_call.hpp"
#include "level3_drivers.hpp"
#include "standard_abi.hpp"

namespace tarn::compat {
namespace {

// herk's alpha and beta are real: given with a zero imaginary part.
template <class T, bool Herm>
void syrk_core(const routine &r, char uplo, char trans, blas_int n, blas_int k, T alpha, const real_t<T> *a,
               blas_int lda, T beta, real_t<T> *c, blas_int ldc) {
  const bool upper = is(uplo, 'U'), notrans = is(trans, 'N');
  const blas_int nrowa = notrans ? n : k;
  blas_int info = 0;
  if (!upper && !is(uplo, 'L')) {
    info = 1;
  } else if (!notrans && !rank_update_transposes<T, Herm>(trans)) {
    info = 2;
  } else if (n < 0) {
    info = 3;
  } else if (k < 0) {
    info = 4;
  } else if (lda < max1(nrowa)) {
    info = 7;
  } else if (ldc < max1(n)) {
    info = 10;
  }
  if (info != 0) return fail(r, info);
  if (n == 0 || ((alpha == zero<T>() || k == 0) && beta == one<T>())) return;
  level3_call([&] {
    // beta = 0 assigns: the engine sets the triangle (a Hermitian diagonal included) to the
    // product, or to zero where there is none (A then unread), without a pass of its own.
    const gemm::scoped_beta_zero_assigns assign;
    l3::rank_k<T, Herm>(upper, !notrans, std::size_t(n), std::size_t(k), alpha,
                        {a, 1, std::ptrdiff_t(lda), false}, beta, {c, 1, std::ptrdiff_t(ldc)});
  });
}

template <class T, bool Herm, class S>
void fortran_syrk(const char *fname, const char *uplo, const char *trans, const blas_int *n,
                  const blas_int *k, const S *alpha, const real_t<T> *a, const blas_int *lda, const S *beta,
                  real_t<T> *c, const blas_int *ldc) {
  if constexpr (Herm) {
    syrk_core<T, Herm>(fortran_routine(fname), *uplo, *trans, *n, *k, T{*alpha, 0}, a, *lda, T{*beta, 0}, c,
                       *ldc);
  } else {
    syrk_core<T, Herm>(fortran_routine(fname), *uplo, *trans, *n, *k, scalar<T>(alpha), a, *lda,
                       scalar<T>(beta), c, *ldc);
  }
}

// CBLAS: a row-major C is the column-major C^T, and op(A)*op(A)^T transposed is the update with
// the other transposition of the column-major view of A, on the other triangle. As the
// reference maps it, a row-major Trans and ConjTrans both become 'N' and NoTrans becomes 'T'
// ('C' for herk).
template <class T, bool Herm>
void cblas_syrk(const char *fname, const char *cname, CBLAS_LAYOUT layout, CBLAS_UPLO uplo,
                CBLAS_TRANSPOSE trans, blas_int n, blas_int k, T alpha, const real_t<T> *a, blas_int lda,
                T beta, real_t<T> *c, blas_int ldc) {
  const bool row = layout == CblasRowMajor;
  const routine r = cblas_routine(fname, cname, row);
  if (!row && layout != CblasColMajor) return cblas_report(r, 1, "Illegal layout setting, %d\n", int(layout));
  const char u = uplo_char(uplo), t = trans_char(trans);
  // The reference numbers a bad Uplo of a row-major call 3, as the Trans after it; so do we.
  if (u == 0) return cblas_report(r, row ? 3 : 2, "Illegal Uplo setting, %d\n", int(uplo));
  if (t == 0) return cblas_report(r, 3, "Illegal Trans setting, %d\n", int(trans));
  if (row)
    return syrk_core<T, Herm>(r, other_uplo(u), t == 'N' ? (Herm ? 'C' : 'T') : 'N', n, k, alpha, a, lda,
                              beta, c, ldc);
  syrk_core<T, Herm>(r, u, t, n, k, alpha, a, lda, beta, c, ldc);
}

}  // namespace
}  // namespace tarn::compat

using tarn::cdouble;
using tarn::cfloat;
using tarn::compat::scalar;

#define TB_SYRK(name, T, H, S, NAME)                                                                      \
  TB_EXPORT void TB_F(name)(const char *uplo, const char *trans, const blas_int *n, const blas_int *k,    \
                            const S *alpha, const tarn::real_t<T> *a, const blas_int *lda, const S *beta, \
                            tarn::real_t<T> *c, const blas_int *ldc) {                                    \
    tarn::compat::fortran_syrk<T, H>(NAME, uplo, trans, n, k, alpha, a, lda, beta, c, ldc);               \
  }
TB_SYRK(ssyrk, float, false, float, "SSYRK ")
TB_SYRK(dsyrk, double, false, double, "DSYRK ")
TB_SYRK(csyrk, cfloat, false, void, "CSYRK ")
TB_SYRK(zsyrk, cdouble, false, void, "ZSYRK ")
TB_SYRK(cherk, cfloat, true, float, "CHERK ")
TB_SYRK(zherk, cdouble, true, double, "ZHERK ")
#undef TB_SYRK

#define TB_CBLAS_SYRK(name, T, H, A, S, ALPHA, BETA, NAME)                                                   \
  TB_EXPORT void TB_C(cblas_##name)(CBLAS_LAYOUT layout, CBLAS_UPLO uplo, CBLAS_TRANSPOSE trans, blas_int n, \
                                    blas_int k, S alpha, const A *a, blas_int lda, S beta, A *c,             \
                                    blas_int ldc) {                                                          \
    using R = tarn::real_t<T>;                                                                               \
    tarn::compat::cblas_syrk<T, H>(NAME, "cblas_" #name, layout, uplo, trans, n, k, ALPHA,                   \
                                   static_cast<const R *>(a), lda, BETA, static_cast<R *>(c), ldc);          \
  }
TB_CBLAS_SYRK(ssyrk, float, false, float, float, alpha, beta, "SSYRK ")
TB_CBLAS_SYRK(dsyrk, double, false, double, double, alpha, beta, "DSYRK ")
TB_CBLAS_SYRK(csyrk, cfloat, false, void, const void *, scalar<cfloat>(alpha), scalar<cfloat>(beta), "CSYRK ")
TB_CBLAS_SYRK(zsyrk, cdouble, false, void, const void *, scalar<cdouble>(alpha), scalar<cdouble>(beta),
              "ZSYRK ")
TB_CBLAS_SYRK(cherk, cfloat, true, void, float, (cfloat{alpha, 0}), (cfloat{beta, 0}), "CHERK ")
TB_CBLAS_SYRK(zherk, cdouble, true, void, double, (cdouble{alpha, 0}), (cdouble{beta, 0}), "ZHERK ")
#undef TB_CBLAS_SYRK
