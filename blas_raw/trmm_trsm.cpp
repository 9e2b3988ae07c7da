// trmm_trsm.cpp: the triangular matrix-matrix product and solve (?trmm, ?trsm in s, d, c, z):
// B := alpha*op(A)*B or alpha*B*op(A), and op(A)*X = alpha*B or X*op(A) = alpha*B with X
// overwriting B. A large trmm is one in-place pass of the GEMM engine with the triangle's zero
// part skipped tile by tile. trsm, and trmm when small, are recursive blocked algorithms whose
// bulk is GEMM engine calls; the small diagonal blocks go through the engine too, as a full
// copy of the block (trmm) or of its inverse (trsm), except for narrow right-hand sides, which
// are done directly. A large trsm or trmm of the standard interfaces does its right-hand sides
// in parts, one per thread.
#include <algorithm>

#include "cpu.hpp"
#include "level3_drivers.hpp"
#include "tarnblas.h"
#include "thread_budget.hpp"
#include "thread_pool.hpp"

namespace tarn::l3 {
namespace {

// Diagonal blocks of at most this order are done as a whole.
constexpr std::size_t kLeaf = 64;
// Right-hand sides narrower than this are done by direct substitution / direct product at
// the diagonal blocks (the copy, and for trsm the inverse, do not pay for so few columns).
constexpr std::size_t kTrmmEngineMinCols = 16;
constexpr std::size_t kTrsmEngineMinCols = 32;
// trmm products of at least this many multiply-adds (M * N * order) run in place on the
// engine; smaller ones, and any without a packing buffer, take the blocked algorithm below.
constexpr std::size_t kTrmmInPlaceMin = 32 * 32 * 32;
// Columns of the right-hand side taken per engine call at a diagonal block (bounds scratch).
constexpr std::size_t kLeafCols = 2048;
// A trsm, or an in-place trmm, with split_rhs and at least this many multiply-adds (order^2 / 2
// per right-hand side) is done in parts of the right-hand sides, on several threads when the
// budget allows; the parts are whole multiples of kPartCols (but the last). Below it the call
// keeps the paths of one thread, small products included.
constexpr std::size_t kSplitMin = 2 * threads::default_min_work_per_thread;
constexpr std::size_t kPartCols = 16;

// Both operations are written for the left side: L (m x n) := alpha * T * L, or T X = alpha L,
// with T an m x m triangle read through general strides. The right side is the same problem
// transposed: B*op(A) = (op(A)^T * B^T)^T.
template <class T>
struct triangle {
  operand<T> a;  // element (i, j) of T, conjugated as a.conj says
  bool upper;    // T is upper triangular (only i <= j is read)
  bool unit;     // the diagonal is one and not read
  bool smith;    // complex quotients by Smith's method (the standard interfaces)

  T at(std::size_t i, std::size_t j) const { return load_op(a, i, j); }
  T div(T s, T d) const { return divide(s, d, smith); }
  operand<T> block(std::size_t i, std::size_t j) const { return shifted(a, i, j); }
};

template <class T>
struct problem {
  triangle<T> t;
  matref<T> l;         // the right-hand side, m x n
  std::size_t n;       // columns of L
  real_t<T> *scratch;  // for the diagonal blocks done through the engine, or null: direct
};

// Full m x m copy of the diagonal block of T at (i0, i0), zeros off the triangle, into w
// (row-major, leading dimension m).
template <class T>
void copy_block(const triangle<T> &t, std::size_t i0, std::size_t m, real_t<T> *w) {
  for (std::size_t i = 0; i < m; ++i) {
    for (std::size_t j = 0; j < m; ++j) {
      T v = zero<T>();
      if (i == j) {
        v = t.unit ? one<T>() : t.at(i0 + i, i0 + j);
      } else if (t.upper ? i < j : i > j) {
        v = t.at(i0 + i, i0 + j);
      }
      store_at<T>(w, std::ptrdiff_t(i * m + j), v);
    }
  }
}

// The inverse of the diagonal block of T at (i0, i0), m x m, into w (row-major, leading
// dimension m, zeros off the triangle), column by column by substitution against the unit
// vectors.
template <class T>
void invert_block(const triangle<T> &t, std::size_t i0, std::size_t m, real_t<T> *w) {
  const matref<T> x{w, std::ptrdiff_t(m), 1};
  for (std::size_t i = 0; i < m; ++i)
    for (std::size_t j = 0; j < m; ++j) x.store(i, j, zero<T>());
  for (std::size_t j = 0; j < m; ++j) {
    x.store(j, j, t.unit ? one<T>() : t.div(one<T>(), t.at(i0 + j, i0 + j)));
    if (t.upper) {
      for (std::size_t i = j; i-- > 0;) {
        T s = zero<T>();
        for (std::size_t k = i + 1; k <= j; ++k) s = s + t.at(i0 + i, i0 + k) * x.load(k, j);
        x.store(i, j, t.unit ? negate(s) : t.div(negate(s), t.at(i0 + i, i0 + i)));
      }
    } else {
      for (std::size_t i = j + 1; i < m; ++i) {
        T s = zero<T>();
        for (std::size_t k = j; k < i; ++k) s = s + t.at(i0 + i, i0 + k) * x.load(k, j);
        x.store(i, j, t.unit ? negate(s) : t.div(negate(s), t.at(i0 + i, i0 + i)));
      }
    }
  }
}

// Rows [i0, i0 + m) of L := alpha * W * (those rows of L), W the m x m block in w: the rows are
// copied aside in column chunks and the engine writes the product over them.
template <class T>
void apply_block(const problem<T> &p, std::size_t i0, std::size_t m, T alpha, const real_t<T> *w,
                 real_t<T> *copy) {
  const operand<T> wop{w, std::ptrdiff_t(m), 1, false};
  const bool by_rows = p.l.cs == 1 || p.l.rs != 1;
  for (std::size_t j0 = 0; j0 < p.n; j0 += kLeafCols) {
    const std::size_t nc = std::min(kLeafCols, p.n - j0);
    // The copy keeps L's contiguous direction, so both copying and the engine stream.
    const matref<T> cp =
        by_rows ? matref<T>{copy, std::ptrdiff_t(nc), 1} : matref<T>{copy, 1, std::ptrdiff_t(m)};
    const matref<T> dst = p.l.sub(i0, j0);
    if (by_rows) {
      for (std::size_t i = 0; i < m; ++i)
        for (std::size_t j = 0; j < nc; ++j) cp.store(i, j, dst.load(i, j));
    } else {
      for (std::size_t j = 0; j < nc; ++j)
        for (std::size_t i = 0; i < m; ++i) cp.store(i, j, dst.load(i, j));
    }
    // Every element of the block is overwritten (beta = 0 multiplies the old value, which the
    // copy also carries into the product).
    gemm_into<T>(m, nc, m, alpha, wop, cp.as_operand(), zero<T>(), dst);
  }
}

// The direct methods run kDirectCols columns side by side: each element is still one chain of
// its own in the order below (the same bits as one column at a time), but the chains of
// neighbouring columns overlap instead of each waiting on its previous multiply-add (a narrow
// dtrsm of order 2048 spent most of its time in these chains).
constexpr std::size_t kDirectCols = 8;

// Direct product on the diagonal block: per element, the diagonal term, then the others in
// increasing k; rows in the order that reads each old value before it is overwritten.
template <class T>
void trmm_block_direct(const problem<T> &p, std::size_t i0, std::size_t m, T alpha) {
  const triangle<T> &t = p.t;
  for (std::size_t j0 = 0; j0 < p.n; j0 += kDirectCols) {
    const std::size_t nj = std::min(kDirectCols, p.n - j0);
    for (std::size_t s = 0; s < m; ++s) {
      const std::size_t i = t.upper ? s : m - 1 - s;
      T acc[kDirectCols];
      for (std::size_t j = 0; j < nj; ++j)
        acc[j] = t.unit ? p.l.load(i0 + i, j0 + j) : t.at(i0 + i, i0 + i) * p.l.load(i0 + i, j0 + j);
      const std::size_t kb = t.upper ? i + 1 : 0, ke = t.upper ? m : i;
      for (std::size_t k = kb; k < ke; ++k) {
        const T a = t.at(i0 + i, i0 + k);
        for (std::size_t j = 0; j < nj; ++j) acc[j] = acc[j] + a * p.l.load(i0 + k, j0 + j);
      }
      for (std::size_t j = 0; j < nj; ++j) p.l.store(i0 + i, j0 + j, alpha * acc[j]);
    }
  }
}

// Direct substitution on the diagonal block: per element, alpha times the right-hand side, less
// the solved terms in increasing k, then the quotient by the diagonal.
template <class T>
void trsm_block_direct(const problem<T> &p, std::size_t i0, std::size_t m, T alpha) {
  const triangle<T> &t = p.t;
  const bool alpha_one = alpha == one<T>();
  for (std::size_t j0 = 0; j0 < p.n; j0 += kDirectCols) {
    const std::size_t nj = std::min(kDirectCols, p.n - j0);
    for (std::size_t s = 0; s < m; ++s) {
      const std::size_t i = t.upper ? m - 1 - s : s;
      T acc[kDirectCols];
      for (std::size_t j = 0; j < nj; ++j)
        acc[j] = alpha_one ? p.l.load(i0 + i, j0 + j) : alpha * p.l.load(i0 + i, j0 + j);
      const std::size_t kb = t.upper ? i + 1 : 0, ke = t.upper ? m : i;
      for (std::size_t k = kb; k < ke; ++k) {
        const T a = t.at(i0 + i, i0 + k);
        for (std::size_t j = 0; j < nj; ++j) acc[j] = acc[j] - a * p.l.load(i0 + k, j0 + j);
      }
      if (t.unit) {
        for (std::size_t j = 0; j < nj; ++j) p.l.store(i0 + i, j0 + j, acc[j]);
      } else {
        const T d = t.at(i0 + i, i0 + i);
        for (std::size_t j = 0; j < nj; ++j) p.l.store(i0 + i, j0 + j, t.div(acc[j], d));
      }
    }
  }
}

// Scratch for the diagonal blocks done through the engine, one allocation per call: the
// (at most kLeaf x kLeaf) block, then the copy of a chunk of the right-hand side.
template <class T>
std::size_t block_scratch(std::size_t order, std::size_t n) {
  const std::size_t m = std::min(order, kLeaf);
  return (m * m + m * std::min(n, kLeafCols)) * (is_complex_v<T> ? 2 : 1);
}

template <class T>
void trmm_block(const problem<T> &p, std::size_t i0, std::size_t m, T alpha) {
  if (p.scratch) {
    copy_block(p.t, i0, m, p.scratch);
    apply_block(p, i0, m, alpha, p.scratch, elem_ptr<T>(p.scratch, std::ptrdiff_t(m * m)));
  } else {
    trmm_block_direct(p, i0, m, alpha);
  }
}

template <class T>
void trsm_block(const problem<T> &p, std::size_t i0, std::size_t m, T alpha) {
  if (p.scratch) {
    invert_block(p.t, i0, m, p.scratch);
    apply_block(p, i0, m, alpha, p.scratch, elem_ptr<T>(p.scratch, std::ptrdiff_t(m * m)));
  } else {
    trsm_block_direct(p, i0, m, alpha);
  }
}

// Rows [i0, i0 + m) of L := alpha * T[i0.., i0..] * those rows. Upper: the top half takes its
// own product, then the top-right block times the (still old) bottom rows; then the bottom
// half. Lower: the mirror image, bottom first.
template <class T>
void trmm_rows(const problem<T> &p, std::size_t i0, std::size_t m, T alpha) {
  if (m <= kLeaf) {
    trmm_block(p, i0, m, alpha);
    return;
  }
  const std::size_t h = split_point(m);
  if (p.t.upper) {
    trmm_rows(p, i0, h, alpha);
    gemm_into<T>(h, p.n, m - h, alpha, p.t.block(i0, i0 + h), p.l.sub(i0 + h, 0).as_operand(), one<T>(),
                 p.l.sub(i0, 0));
    trmm_rows(p, i0 + h, m - h, alpha);
  } else {
    trmm_rows(p, i0 + h, m - h, alpha);
    gemm_into<T>(m - h, p.n, h, alpha, p.t.block(i0 + h, i0), p.l.sub(i0, 0).as_operand(), one<T>(),
                 p.l.sub(i0 + h, 0));
    trmm_rows(p, i0, h, alpha);
  }
}

// Solve T[i0.., i0..] X = alpha * (rows [i0, i0 + m) of L). Upper: solve the bottom half, take
// its contribution off the top rows (scaling them by alpha in the same engine call), then
// solve the top half. Lower: the mirror image, top first.
template <class T>
void trsm_rows(const problem<T> &p, std::size_t i0, std::size_t m, T alpha) {
  if (m <= kLeaf) {
    trsm_block(p, i0, m, alpha);
    return;
  }
  const std::size_t h = split_point(m);
  const T minus_one = negate(one<T>());
  if (p.t.upper) {
    trsm_rows(p, i0 + h, m - h, alpha);
    gemm_into<T>(h, p.n, m - h, minus_one, p.t.block(i0, i0 + h), p.l.sub(i0 + h, 0).as_operand(), alpha,
                 p.l.sub(i0, 0));
    trsm_rows(p, i0, h, one<T>());
  } else {
    trsm_rows(p, i0, h, alpha);
    gemm_into<T>(m - h, p.n, h, minus_one, p.t.block(i0 + h, i0), p.l.sub(i0, 0).as_operand(), alpha,
                 p.l.sub(i0 + h, 0));
    trsm_rows(p, i0 + h, m - h, one<T>());
  }
}

// The right-hand sides are independent (the columns of B for the left side, its rows for the
// right): each is solved or multiplied by the same operations whichever others share its engine
// calls, as long as every call takes the packed path (scoped_packed_path; the in-place product
// always does) and the diagonal blocks the same method (chosen for the whole width). So they
// are cut into contiguous parts (multiples of kPartCols but the last), one per thread, each
// done whole by its thread alone, and the result is the same for every thread count. Every
// part packs the triangle again, which costs little beside the product at these sizes.
// part(lo, hi) runs on the calling thread's instruction set (which a test may have forced on
// that thread alone), so that all parts take the same kernels.
template <class Part>
void in_parts(std::size_t count, std::size_t madds, const Part &part) {
  const std::size_t by_work = madds / threads::min_work_per_thread();
  const int budget = threads::budget();
  const int want = by_work < std::size_t(budget) ? int(by_work) : budget;
  const isa caller_isa = active_isa();
  threads::for_parts(want, count, kPartCols, [&](std::size_t lo, std::size_t hi) {
    const scoped_isa same_kernels(caller_isa);
    const threads::scoped_budget alone(1);
    const gemm::scoped_packed_path packed;
    part(lo, hi);
  });
}

template <class T>
void trsm_in_parts(const problem<T> &p, std::size_t order, T alpha, bool engine_leaves, std::size_t madds) {
  in_parts(p.n, madds, [&](std::size_t lo, std::size_t hi) {
    problem<T> part = p;
    part.l = p.l.sub(0, lo);
    part.n = hi - lo;
    workspace<real_t<T>> w(engine_leaves ? block_scratch<T>(order, part.n) : 0);
    part.scratch = w.get();
    trsm_rows(part, 0, order, alpha);
  });
}

// The left-side problem for either side. op(A) is A, or A^T (conjugated with o.conj).
template <class T>
problem<T> make_problem(const triangle_options &o, operand<T> A, matref<T> B, std::size_t M, std::size_t N) {
  const operand<T> op_a = o.trans ? operand<T>{A.p, A.cs, A.rs, o.conj} : operand<T>{A.p, A.rs, A.cs, false};
  const bool op_upper = o.upper != o.trans;
  if (o.left) return problem<T>{{op_a, op_upper, o.unit, o.smith}, B, N, nullptr};
  // B*op(A) = (op(A)^T * B^T)^T: the triangle is op(A) transposed, L is B transposed.
  return problem<T>{{transposed(op_a), !op_upper, o.unit, o.smith}, matref<T>{B.p, B.cs, B.rs}, M, nullptr};
}

// B := 0 * B (A is not read), multiplied like every scaling.
template <class T>
void scale_by_zero(std::size_t M, std::size_t N, T alpha, matref<T> B) {
  const operand<T> b = B.as_operand();
  gemm::gemm<T>(M, N, 0, alpha, b, b, alpha, B.p, B.rs, B.cs);
}

// trmm on one thread: in place on the engine (in_place: large enough, B with a unit stride)
// unless no packing buffer can be had, else the blocked algorithm.
template <class T>
void trmm_whole(const triangle_options &o, std::size_t M, std::size_t N, T alpha, operand<T> A, matref<T> B,
                bool in_place) {
  const std::size_t order = o.left ? M : N;
  if (in_place) {
    // One pass of the engine over B in place, each tile's depth cut to the triangle. The pass
    // takes B by rows; B stored by columns is B^T by rows, so the problem is transposed:
    // op(A)*B = (B^T*op(A)^T)^T, and the side changes.
    operand<T> t = o.trans ? operand<T>{A.p, A.cs, A.rs, o.conj} : operand<T>{A.p, A.rs, A.cs, false};
    t.tri = o.upper != o.trans ? gemm::stored::upper : gemm::stored::lower;
    t.zero_other = true;
    t.unit = o.unit;
    // The engine's team shares the in-place pass out by the columns of its B (the right-hand
    // sides when the pass runs on the left, as a column-major right side or a row-major left
    // one does): fewer than 2 * kPartCols of them are one or two tile columns, which leave the
    // other members only the packing of the triangle and a meeting at every depth step, so the
    // pass runs on the calling thread (dtrmm Right, 16 x 2048: 51 GFLOP/s alone, 17 on 2
    // threads). The bits are those of any team.
    const std::size_t rhs = o.left ? N : M;
    const bool by_columns = (B.cs == 1) == o.left;
    const threads::scoped_budget alone(by_columns && rhs < 2 * kPartCols ? 1 : threads::budget());
    if (B.cs == 1) {
      if (gemm::triangular_product<T>(o.left, M, N, alpha, t, B.p, B.rs)) return;
    } else {
      if (gemm::triangular_product<T>(!o.left, N, M, alpha, transposed(t), B.p, B.cs)) return;
    }
  }
  problem<T> p = make_problem<T>(o, A, B, M, N);
  // Wide enough right-hand sides take the diagonal blocks through the engine; without scratch
  // memory they are done directly.
  workspace<real_t<T>> w(p.n >= kTrmmEngineMinCols ? block_scratch<T>(order, p.n) : 0);
  p.scratch = w.get();
  trmm_rows(p, 0, order, alpha);
}

}  // namespace

template <class T>
void trmm(triangle_options o, std::size_t M, std::size_t N, T alpha, operand<T> A, matref<T> B) {
  if (M == 0 || N == 0) return;
  if (alpha == zero<T>()) return scale_by_zero<T>(M, N, alpha, B);
  const std::size_t order = o.left ? M : N, rhs = o.left ? N : M;
  const bool in_place = M * N * order >= kTrmmInPlaceMin && (B.cs == 1 || B.rs == 1);
  const std::size_t madds = order * order / 2 * rhs;
  // A large in-place product of the standard interfaces goes by parts of the right-hand sides,
  // each part in place (or, without a packing buffer, by the blocked algorithm).
  if (o.split_rhs && in_place && rhs >= 2 * kPartCols && madds >= kSplitMin) {
    return in_parts(rhs, madds, [&](std::size_t lo, std::size_t hi) {
      if (o.left) return trmm_whole<T>(o, M, hi - lo, alpha, A, B.sub(0, lo), true);
      trmm_whole<T>(o, hi - lo, N, alpha, A, B.sub(lo, 0), true);
    });
  }
  trmm_whole<T>(o, M, N, alpha, A, B, in_place);
}

template <class T>
void trsm(triangle_options o, std::size_t M, std::size_t N, T alpha, operand<T> A, matref<T> B) {
  if (M == 0 || N == 0) return;
  if (alpha == zero<T>()) return scale_by_zero<T>(M, N, alpha, B);
  problem<T> p = make_problem<T>(o, A, B, M, N);
  const std::size_t order = o.left ? M : N;
  // Wide enough right-hand sides take the diagonal blocks through the engine; without scratch
  // memory they are done directly.
  const bool engine_leaves = p.n >= kTrsmEngineMinCols;
  const std::size_t madds = order * order / 2 * p.n;
  if (o.split_rhs && p.n >= 2 * kPartCols && madds >= kSplitMin)
    return trsm_in_parts(p, order, alpha, engine_leaves, madds);
  workspace<real_t<T>> w(engine_leaves ? block_scratch<T>(order, p.n) : 0);
  p.scratch = w.get();
  trsm_rows(p, 0, order, alpha);
}

#define TARN_TRIANGULAR_L3_INSTANTIATE(T)                                                      \
  template void trmm<T>(triangle_options, std::size_t, std::size_t, T, operand<T>, matref<T>); \
  template void trsm<T>(triangle_options, std::size_t, std::size_t, T, operand<T>, matref<T>);
TARN_TRIANGULAR_L3_INSTANTIATE(float)
TARN_TRIANGULAR_L3_INSTANTIATE(double)
TARN_TRIANGULAR_L3_INSTANTIATE(cfloat)
TARN_TRIANGULAR_L3_INSTANTIATE(cdouble)
#undef TARN_TRIANGULAR_L3_INSTANTIATE

}  // namespace tarn::l3

namespace {

// The native row-major calls: a selector compared with one value only (NoTrans, Upper,
// NonUnit, Left); ConjTrans conjugates complex data.
template <class T>
tarn::l3::triangle_options options(CBLAS_SIDE Side, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA,
                                   CBLAS_DIAG Diag) {
  return {Side == CblasLeft,
          Uplo == CblasUpper,
          TransA != CblasNoTrans,
          tarn::is_complex_v<T> && TransA == CblasConjTrans,
          Diag != CblasNonUnit,
          false,
          false};
}

template <class T>
void trmm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, std::size_t M,
          std::size_t N, T alpha, const tarn::real_t<T> *A, int lda, tarn::real_t<T> *B, int ldb) {
  tarn::l3::trmm<T>(options<T>(Side, Uplo, TransA, Diag), M, N, alpha, {A, lda, 1, false}, {B, ldb, 1});
}

template <class T>
void trsm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, std::size_t M,
          std::size_t N, T alpha, const tarn::real_t<T> *A, int lda, tarn::real_t<T> *B, int ldb) {
  tarn::l3::trsm<T>(options<T>(Side, Uplo, TransA, Diag), M, N, alpha, {A, lda, 1, false}, {B, ldb, 1});
}

}  // namespace

using tarn::cdouble;
using tarn::cfloat;
using tarn::load_scalar;

extern "C" {

#define TARN_TRIANGULAR_L3(op)                                                                              \
  TARNBLAS_API void tarn_blas_raw_s##op(CBLAS_SIDE Side, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA,           \
                                        CBLAS_DIAG Diag, size_t M, size_t N, float alpha, const float *A,   \
                                        int lda, float *B, int ldb) {                                       \
    op<float>(Side, Uplo, TransA, Diag, M, N, alpha, A, lda, B, ldb);                                       \
  }                                                                                                         \
  TARNBLAS_API void tarn_blas_raw_d##op(CBLAS_SIDE Side, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA,           \
                                        CBLAS_DIAG Diag, size_t M, size_t N, double alpha, const double *A, \
                                        int lda, double *B, int ldb) {                                      \
    op<double>(Side, Uplo, TransA, Diag, M, N, alpha, A, lda, B, ldb);                                      \
  }                                                                                                         \
  TARNBLAS_API void tarn_blas_raw_c##op(CBLAS_SIDE Side, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA,           \
                                        CBLAS_DIAG Diag, size_t M, size_t N, const tarn_cplx_c *alpha,      \
                                        const float *A, int lda, float *B, int ldb) {                       \
    op<cfloat>(Side, Uplo, TransA, Diag, M, N, load_scalar<float>(alpha), A, lda, B, ldb);                  \
  }                                                                                                         \
  TARNBLAS_API void tarn_blas_raw_z##op(CBLAS_SIDE Side, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA,           \
                                        CBLAS_DIAG Diag, size_t M, size_t N, const tarn_cplx_z *alpha,      \
                                        const double *A, int lda, double *B, int ldb) {                     \
    op<cdouble>(Side, Uplo, TransA, Diag, M, N, load_scalar<double>(alpha), A, lda, B, ldb);                \
  }

TARN_TRIANGULAR_L3(trmm)
TARN_TRIANGULAR_L3(trsm)

#undef TARN_TRIANGULAR_L3

}  // extern "C"
