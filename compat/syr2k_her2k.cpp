// syr2k_her2k.cpp: the standard symmetric and Hermitian rank-2k updates ?syr2k (s, d, c, z) and
// ?her2k (c, z) through the Fortran interface and CBLAS: C := alpha*op(A)*op(B)^T +
// alpha*op(B)*op(A)^T + beta*C (her2k: ^H, conj(alpha) on the second term, real beta) on one
// triangle of C, column-major, checked in the reference's order, then one call of the level-3
// driver on the column-major strides.
#include "level3_call.hpp"
#include "level3_drivers.hpp"
#include "standard_abi.hpp"

namespace tarn::compat {
namespace {

// her2k's beta is real: given with a zero imaginary part.
template <class T, bool Herm>
void syr2k_core(const routine &r, char uplo, char trans, blas_int n, blas_int k, T alpha, const real_t<T> *a,
                blas_int lda, const real_t<T> *b, blas_int ldb, T beta, real_t<T> *c, blas_int ldc) {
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
  } else if (ldb < max1(nrowa)) {
    info = 9;
  } else if (ldc < max1(n)) {
    info = 12;
  }
  if (info != 0) return fail(r, info);
  if (n == 0 || ((alpha == zero<T>() || k == 0) && beta == one<T>())) return;
  level3_call([&] {
    // beta = 0 assigns: the engine sets the triangle to the product, or to zero where there is
    // none (A and B then unread), without a pass of its own.
    const gemm::scoped_beta_zero_assigns assign;
    l3::rank_2k<T, Herm>(upper, !notrans, std::size_t(n), std::size_t(k), alpha,
                         {a, 1, std::ptrdiff_t(lda), false}, {b, 1, std::ptrdiff_t(ldb), false}, beta,
                         {c, 1, std::ptrdiff_t(ldc)});
  });
}

template <class T, bool Herm, class S, class SB>
void fortran_syr2k(const char *fname, const char *uplo, const char *trans, const blas_int *n,
                   const blas_int *k, const S *alpha, const real_t<T> *a, const blas_int *lda,
                   const real_t<T> *b, const blas_int *ldb, const SB *beta, real_t<T> *c,
                   const blas_int *ldc) {
  T be;
  if constexpr (Herm) {
    be = T{*beta, 0};
  } else {
    be = scalar<T>(beta);
  }
  syr2k_core<T, Herm>(fortran_routine(fname), *uplo, *trans, *n, *k, scalar<T>(alpha), a, *lda, b, *ldb, be,
                      c, *ldc);
}

// CBLAS: a row-major call is the column-major update of C^T with the other transposition and
// the other triangle, as in syrk (Trans and ConjTrans become 'N', NoTrans 'T' or 'C'). For
// her2k the transposed update carries the conjugate alpha, which the reference passes.
template <class T, bool Herm>
void cblas_syr2k(const char *fname, const char *cname, CBLAS_LAYOUT layout, CBLAS_UPLO uplo,
                 CBLAS_TRANSPOSE trans, blas_int n, blas_int k, T alpha, const real_t<T> *a, blas_int lda,
                 const real_t<T> *b, blas_int ldb, T beta, real_t<T> *c, blas_int ldc) {
  const bool row = layout == CblasRowMajor;
  const routine r = cblas_routine(fname, cname, row);
  if (!row && layout != CblasColMajor) return cblas_report(r, 1, "Illegal layout setting, %d\n", int(layout));
  const char u = uplo_char(uplo), t = trans_char(trans);
  // The reference numbers a bad Uplo of a row-major syr2k (not her2k) 3, as the Trans after it;
  // so do we.
  if (u == 0) return cblas_report(r, row && !Herm ? 3 : 2, "Illegal Uplo setting, %d\n", int(uplo));
  if (t == 0) return cblas_report(r, 3, "Illegal Trans setting, %d\n", int(trans));
  if (row)
    return syr2k_core<T, Herm>(r, other_uplo(u), t == 'N' ? (Herm ? 'C' : 'T') : 'N', n, k,
                               Herm ? conj(alpha) : alpha, a, lda, b, ldb, beta, c, ldc);
  syr2k_core<T, Herm>(r, u, t, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}

}  // namespace
}  // namespace tarn::compat

using tarn::cdouble;
using tarn::cfloat;
using tarn::compat::scalar;

#define TB_SYR2K(name, T, H, S, SB, NAME)                                                              \
  TB_EXPORT void TB_F(name)(const char *uplo, const char *trans, const blas_int *n, const blas_int *k, \
                            const S *alpha, const tarn::real_t<T> *a, const blas_int *lda,             \
                            const tarn::real_t<T> *b, const blas_int *ldb, const SB *beta,             \
                            tarn::real_t<T> *c, const blas_int *ldc) {                                 \
    tarn::compat::fortran_syr2k<T, H>(NAME, uplo, trans, n, k, alpha, a, lda, b, ldb, beta, c, ldc);   \
  }
TB_SYR2K(ssyr2k, float, false, float, float, "SSYR2K")
TB_SYR2K(dsyr2k, double, false, double, double, "DSYR2K")
TB_SYR2K(csyr2k, cfloat, false, void, void, "CSYR2K")
TB_SYR2K(zsyr2k, cdouble, false, void, void, "ZSYR2K")
TB_SYR2K(cher2k, cfloat, true, void, float, "CHER2K")
TB_SYR2K(zher2k, cdouble, true, void, double, "ZHER2K")
#undef TB_SYR2K

#define TB_CBLAS_SYR2K(name, T, H, A, S, SB, ALPHA, BETA, NAME)                                              \
  TB_EXPORT void TB_C(cblas_##name)(CBLAS_LAYOUT layout, CBLAS_UPLO uplo, CBLAS_TRANSPOSE trans, blas_int n, \
                                    blas_int k, S alpha, const A *a, blas_int lda, const A *b, blas_int ldb, \
                                    SB beta, A *c, blas_int ldc) {                                           \
    using R = tarn::real_t<T>;                                                                               \
    tarn::compat::cblas_syr2k<T, H>(NAME, "cblas_" #name, layout, uplo, trans, n, k, ALPHA,                  \
                                    static_cast<const R *>(a), lda, static_cast<const R *>(b), ldb, BETA,    \
                                    static_cast<R *>(c), ldc);                                               \
  }
TB_CBLAS_SYR2K(ssyr2k, float, false, float, float, float, alpha, beta, "SSYR2K")
TB_CBLAS_SYR2K(dsyr2k, double, false, double, double, double, alpha, beta, "DSYR2K")
TB_CBLAS_SYR2K(csyr2k, cfloat, false, void, const void *, const void *, scalar<cfloat>(alpha),
               scalar<cfloat>(beta), "CSYR2K")
TB_CBLAS_SYR2K(zsyr2k, cdouble, false, void, const void *, const void *, scalar<cdouble>(alpha),
               scalar<cdouble>(beta), "ZSYR2K")
TB_CBLAS_SYR2K(cher2k, cfloat, true, void, const void *, float, scalar<cfloat>(alpha), (cfloat{beta, 0}),
               "CHER2K")
TB_CBLAS_SYR2K(zher2k, cdouble, true, void, const void *, double, scalar<cdouble>(alpha), (cdouble{beta, 0}),
               "ZHER2K")
#undef TB_CBLAS_SYR2K
