// test_level3_ops_views.cpp: the view-level symm, hemm, syrk, herk, syr2k, her2k, trmm and trsm:
// each check fails alone with one report (reason, code 19 or 20, file "blas/blas", a line of
// its own) and nothing written; a conforming call gives exactly what the raw kernel gives.
#include <map>
#include <type_traits>

#include "level3_ops_support.hpp"

namespace {

using namespace l3test;

// Picks the C view struct from the precision's letter; whatever is not 's', 'd' or 'c' ends up as
// tarn_mat_z, so a new precision needs its own branch here.
template <class P>
using view_t =
    std::conditional_t<P::letter == 's', tarn_mat_s,
                       std::conditional_t<P::letter == 'd', tarn_mat_d,
                                          std::conditional_t<P::letter == 'c', tarn_mat_c, tarn_mat_z>>>;
// Chosen by the size of the real type, so it also names a type for the real precisions. call_view
// relies on that, because it declares ca and cb before it branches on the letter.
template <class P>
using cplx_t = std::conditional_t<sizeof(typename P::real) == 4, tarn_cplx_c, tarn_cplx_z>;

// The view points at m's own storage instead of a copy, so writes through it land in m, and m must
// outlive the view. The parameter is non-const because the same helper serves read and written
// operands.
template <class P>
view_t<P> view_of(mat<P> &m) {
  return view_t<P>{m.rows, m.cols, m.ld, m.data()};
}

// The view-level call of operation `op` with our scalars: the real precisions take them by
// value, the complex ones by pointer (herk's alpha and beta, her2k's beta are real).
enum class op { symm, hemm, syrk, herk, syr2k, her2k, trmm, trsm };

// Forwards to the C entry point for the operation and precision and returns its status code. The
// slots s1 to s4 are side, uplo, trans and diag, and an operation ignores those it has no use for.
// trmm and trsm write to B and ignore beta and C, so the caller passes the matrix to be updated as
// B.
template <class P>
int call_view(op o, int s1, int s2, int s3, int s4, scal alpha, mat<P> &A, mat<P> &B, scal beta, mat<P> &C) {
  using R = typename P::real;
  const view_t<P> a = view_of(A), b = view_of(B);
  view_t<P> c = view_of(C);
  // A second, mutable view of the same B, for trmm and trsm, which overwrite it; the other
  // operations get the const view b.
  view_t<P> bw = view_of(B);
  const auto side = CBLAS_SIDE(s1);
  const auto uplo = CBLAS_UPLO(s2);
  const auto trans = CBLAS_TRANSPOSE(s3);
  const auto diag = CBLAS_DIAG(s4);
  [[maybe_unused]] const cplx_t<P> ca{R(alpha.re), R(alpha.im)}, cb{R(beta.re), R(beta.im)};
// These argument lists name the locals above directly, so renaming a, b, c, bw or a selector means
// editing them too. Only the scalars are parameters, since they are passed by value in some calls
// and by pointer in others.
#define L3V_ARGS_SYMM(al, be) side, uplo, al, &a, &b, be, &c
#define L3V_ARGS_SYRK(al, be) uplo, trans, al, &a, be, &c
#define L3V_ARGS_SYR2K(al, be) uplo, trans, al, &a, &b, be, &c
#define L3V_ARGS_TRI(al) side, uplo, trans, diag, al, &a, &bw
  // The choice has to be made at compile time: real and complex entry points take different scalar
  // and view types, and a discarded branch is not instantiated. The inner tests on the letter
  // exist for the same reason.
  if constexpr (P::letter == 's' || P::letter == 'd') {
    const R al = R(alpha.re), be = R(beta.re);
    switch (o) {
      case op::symm:
        if constexpr (P::letter == 's')
          return tarn_blas_ssymm(L3V_ARGS_SYMM(al, be));
        else
          return tarn_blas_dsymm(L3V_ARGS_SYMM(al, be));
      case op::syrk:
        if constexpr (P::letter == 's')
          return tarn_blas_ssyrk(L3V_ARGS_SYRK(al, be));
        else
          return tarn_blas_dsyrk(L3V_ARGS_SYRK(al, be));
      case op::syr2k:
        if constexpr (P::letter == 's')
          return tarn_blas_ssyr2k(L3V_ARGS_SYR2K(al, be));
        else
          return tarn_blas_dsyr2k(L3V_ARGS_SYR2K(al, be));
      case op::trmm:
        if constexpr (P::letter == 's')
          return tarn_blas_strmm(L3V_ARGS_TRI(al));
        else
          return tarn_blas_dtrmm(L3V_ARGS_TRI(al));
      case op::trsm:
        if constexpr (P::letter == 's')
          return tarn_blas_strsm(L3V_ARGS_TRI(al));
        else
          return tarn_blas_dtrsm(L3V_ARGS_TRI(al));
      // hemm, herk and her2k have no real form, so they drop out of the switch to the failure at
      // the end.
      default:
        break;
    }
  } else {
    // Used where the Hermitian updates take real scalars: herk for both, her2k for beta alone. The
    // imaginary parts are dropped there, so beta {0.5, 0.25} becomes 0.5.
    const R rea = R(alpha.re), reb = R(beta.re);
    switch (o) {
      case op::symm:
        if constexpr (P::letter == 'c')
          return tarn_blas_csymm(L3V_ARGS_SYMM(&ca, &cb));
        else
          return tarn_blas_zsymm(L3V_ARGS_SYMM(&ca, &cb));
      case op::hemm:
        if constexpr (P::letter == 'c')
          return tarn_blas_chemm(L3V_ARGS_SYMM(&ca, &cb));
        else
          return tarn_blas_zhemm(L3V_ARGS_SYMM(&ca, &cb));
      case op::syrk:
        if constexpr (P::letter == 'c')
          return tarn_blas_csyrk(L3V_ARGS_SYRK(&ca, &cb));
        else
          return tarn_blas_zsyrk(L3V_ARGS_SYRK(&ca, &cb));
      case op::herk:
        if constexpr (P::letter == 'c')
          return tarn_blas_cherk(L3V_ARGS_SYRK(rea, reb));
        else
          return tarn_blas_zherk(L3V_ARGS_SYRK(rea, reb));
      case op::syr2k:
        if constexpr (P::letter == 'c')
          return tarn_blas_csyr2k(L3V_ARGS_SYR2K(&ca, &cb));
        else
          return tarn_blas_zsyr2k(L3V_ARGS_SYR2K(&ca, &cb));
      case op::her2k:
        if constexpr (P::letter == 'c')
          return tarn_blas_cher2k(L3V_ARGS_SYR2K(&ca, reb));
        else
          return tarn_blas_zher2k(L3V_ARGS_SYR2K(&ca, reb));
      case op::trmm:
        if constexpr (P::letter == 'c')
          return tarn_blas_ctrmm(L3V_ARGS_TRI(&ca));
        else
          return tarn_blas_ztrmm(L3V_ARGS_TRI(&ca));
      case op::trsm:
        if constexpr (P::letter == 'c')
          return tarn_blas_ctrsm(L3V_ARGS_TRI(&ca));
        else
          return tarn_blas_ztrsm(L3V_ARGS_TRI(&ca));
    }
  }
#undef L3V_ARGS_SYMM
#undef L3V_ARGS_SYRK
#undef L3V_ARGS_SYR2K
#undef L3V_ARGS_TRI
  // Reached when a real precision is asked for a Hermitian operation. The test fails here, and the
  // -1 only gives the function a value to return.
  ADD_FAILURE() << "no such operation";
  return -1;
}

// The same operation through the raw kernel, with the sizes a conforming view call derives.
template <class P>
void call_raw(op o, int s1, int s2, int s3, int s4, scal alpha, const mat<P> &A, const mat<P> &B, scal beta,
              mat<P> &C) {
  switch (o) {
    case op::symm:
    case op::hemm:
      symm<P>(true, o == op::hemm, s1, s2, C.rows, C.cols, alpha, A, B, beta, C);
      break;
    case op::syrk:
    case op::herk:
      // The order comes from C and the depth from the dimension of A that is not matched to C: a
      // transposed 2x4 A with a 4x4 C gives order 4 and depth 2. Any selector other than
      // CblasNoTrans, including 5, takes the transposed reading.
      rank_update<P>(true, o == op::herk, s2, s3, C.rows, s3 == CblasNoTrans ? A.cols : A.rows, alpha, A,
                     nullptr, beta, C);
      break;
    case op::syr2k:
    case op::her2k:
      // Passing B instead of a null pointer asks for the two-operand update. The depth is read
      // from A alone, which is enough because a conforming B has the same shape.
      rank_update<P>(true, o == op::her2k, s2, s3, C.rows, s3 == CblasNoTrans ? A.cols : A.rows, alpha, A, &B,
                     beta, C);
      break;
    case op::trmm:
    case op::trsm:
      // C is the operand updated in place here, matching how run_cases calls the view; B and beta
      // play no part.
      triangular<P>(true, o == op::trsm, s1, s2, s3, s4, C.rows, C.cols, alpha, A, C);
      break;
  }
}

// One call: selectors, the shapes of A, B, C (for trmm/trsm the written operand B stands in
// C's place), and the check expected to fail (0: none; 1: the square check; 2..: the length
// checks, numbered in their order).
struct vcase {
  // Side, uplo, trans and diag in that order, with 0 where the operation has no such selector. The
  // rows with side 99 or 7, or trans 5, expect success and have the shapes of the right-side or
  // transposed form, so unknown values must be treated that way.
  int s1, s2, s3, s4;
  std::size_t ar, ac, br, bc, cr, cc;
  // Also the key under which the reported line is remembered, so two different checks of one
  // operation must not share a number. Left and right, or plain and transposed, variants are
  // therefore numbered separately.
  int check;
};

// Runs each case on fresh matrices. A conforming case must match the raw kernel; a failing one
// must leave C unchanged and give one report with the expected code, reason, file and line.
template <class P>
void run_cases(op o, const std::vector<vcase> &cases) {
  // Lives for one operation in one precision, so lines are compared only among the checks of that
  // operation.
  std::map<int, int> line_of_check;
  for (const vcase &k : cases) {
    mat<P> A(k.ar, k.ac, 1), B(k.br, k.bc, 2), C(k.cr, k.cc, 1);
    A.fill_all();
    B.fill_all();
    C.fill_all();
    // A well-conditioned triangle for trsm.
    for (std::size_t i = 0; i < std::min(k.ar, k.ac); ++i) A.at(i, i)[0] = typename P::real(2);
    // Taken after the diagonal is set, so the snapshots hold exactly what the call receives.
    // expected starts from the same C because the operations update it in place.
    const mat<P> A0 = A, B0 = B, C0 = C;
    mat<P> expected = C;
    // The report list outlives a single call; without clearing it, reports from the previous case
    // would spoil the empty and exactly-one tests below.
    tarntest::clear_reports();
    const bool tri = o == op::trmm || o == op::trsm;
    const int code = tri ? call_view<P>(o, k.s1, k.s2, k.s3, k.s4, {1.5, -0.5}, A, C, {0.5, 0.25}, C)
                         : call_view<P>(o, k.s1, k.s2, k.s3, k.s4, {1.5, -0.5}, A, B, {0.5, 0.25}, C);
    const std::string what = std::string(1, P::letter) + " op " + std::to_string(int(o)) + " case check " +
                             std::to_string(k.check) + " A " + std::to_string(k.ar) + "x" +
                             std::to_string(k.ac);
    const auto none = [](std::size_t, std::size_t) { return false; };
    expect_matches(A, A0, A0, none, 0, what + " (A)");
    expect_matches(B, B0, B0, none, 0, what + " (B)");
    if (k.check == 0) {
      EXPECT_EQ(code, TARN_OK) << what;
      EXPECT_TRUE(tarntest::reports().empty()) << what;
      // Runs after A and B were compared with their snapshots, so the kernel works from the same
      // inputs as the view call.
      call_raw<P>(o, k.s1, k.s2, k.s3, k.s4, {1.5, -0.5}, A, B, {0.5, 0.25}, expected);
      // Bit for bit what the raw kernel gives.
      expect_matches(C, expected, expected, none, 0, what + " (result)");
      continue;
    }
    // The square check has to win when several fail. Left symm with A, B and C all 3x4 also breaks
    // B.rows == A.cols (3 against 4), yet the square error is expected.
    const int want = k.check == 1 ? TARN_ERR_SQUARE : TARN_ERR_LENGTH;
    EXPECT_EQ(code, want) << what;
    expect_matches(C, C0, C0, none, 0, what + " (C untouched)");
    // Must be fatal, since the next line indexes the first report. It ends this operation's
    // remaining cases, but all_ops still goes on to the next operation.
    ASSERT_EQ(tarntest::reports().size(), 1u) << what;
    const auto &r = tarntest::reports()[0];
    EXPECT_EQ(r.code, want) << what;
    EXPECT_EQ(r.reason, want == TARN_ERR_SQUARE ? "matrix must be square" : "invalid length") << what;
    EXPECT_EQ(r.file, "blas/blas") << what;
    // The first case of a check records its line, which must differ from every line recorded so
    // far; later cases must repeat it. Both non-square symm cases, left and right, must thus
    // report one line.
    auto it = line_of_check.find(k.check);
    if (it == line_of_check.end()) {
      for (const auto &other : line_of_check) EXPECT_NE(other.second, r.line) << what << " shares a line";
      line_of_check[k.check] = r.line;
    } else {
      EXPECT_EQ(it->second, r.line) << what;
    }
  }
}

// Short names that keep the table rows readable. In {Rt, U, 0, 0, 4, 4, 4, 3, 4, 3, 5}, A is 4x4
// while B and C are 4x3: B.cols 3 differs from A.rows 4, which is check 5. C.cols breaks check 7
// as well, so the row also fixes the order of the checks.
constexpr int L = CblasLeft, Rt = CblasRight, U = CblasUpper, Lo = CblasLower, N = CblasNoTrans,
              T = CblasTrans, CT = CblasConjTrans, NU = CblasNonUnit;

// symm/hemm: A square; Left: B.rows == A.cols, C.rows == A.rows, C.cols == B.cols; Right:
// B.cols == A.rows, C.rows == B.rows, C.cols == A.cols.
const std::vector<vcase> kSymmCases = {
    {L, U, 0, 0, 3, 3, 3, 4, 3, 4, 0},  {Rt, Lo, 0, 0, 4, 4, 3, 4, 3, 4, 0},
    {99, U, 0, 0, 4, 4, 3, 4, 3, 4, 0}, {L, U, 0, 0, 3, 4, 3, 4, 3, 4, 1},
    {Rt, U, 0, 0, 4, 3, 3, 4, 3, 4, 1}, {L, U, 0, 0, 3, 3, 2, 4, 3, 4, 2},
    {L, U, 0, 0, 3, 3, 3, 4, 2, 4, 3},  {L, Lo, 0, 0, 3, 3, 3, 4, 3, 5, 4},
    {Rt, U, 0, 0, 4, 4, 4, 3, 4, 3, 5}, {Rt, U, 0, 0, 4, 4, 3, 4, 2, 4, 6},
    {Rt, U, 0, 0, 4, 4, 3, 4, 3, 5, 7}, {L, U, 0, 0, 0, 0, 0, 5, 0, 5, 0},
};

// syrk/herk: C square; NoTrans: A.rows == C.rows; otherwise A.cols == C.rows.
const std::vector<vcase> kSyrkCases = {
    {0, U, N, 0, 4, 2, 0, 0, 4, 4, 0}, {0, Lo, T, 0, 2, 4, 0, 0, 4, 4, 0}, {0, U, CT, 0, 3, 4, 0, 0, 4, 4, 0},
    {0, U, 5, 0, 3, 4, 0, 0, 4, 4, 0}, {0, U, N, 0, 4, 2, 0, 0, 4, 3, 1},  {0, U, N, 0, 3, 2, 0, 0, 4, 4, 2},
    {0, U, T, 0, 4, 2, 0, 0, 4, 4, 3}, {0, U, N, 0, 4, 0, 0, 0, 4, 4, 0},
};

// syr2k/her2k: C square; NoTrans: A.rows == C.rows, B.rows == C.rows, B.cols == A.cols;
// otherwise A.cols == C.rows, B.cols == C.rows, B.rows == A.rows.
const std::vector<vcase> kSyr2kCases = {
    {0, U, N, 0, 4, 2, 4, 2, 4, 4, 0}, {0, Lo, T, 0, 3, 4, 3, 4, 4, 4, 0}, {0, U, N, 0, 4, 2, 4, 2, 4, 5, 1},
    {0, U, N, 0, 3, 2, 4, 2, 4, 4, 2}, {0, U, N, 0, 4, 2, 3, 2, 4, 4, 3},  {0, U, N, 0, 4, 2, 4, 3, 4, 4, 4},
    {0, U, T, 0, 3, 3, 3, 4, 4, 4, 5}, {0, U, CT, 0, 3, 4, 3, 3, 4, 4, 6}, {0, U, T, 0, 3, 4, 2, 4, 4, 4, 7},
};

// trmm/trsm (B in C's place): A square; Left: A.rows == B.rows; otherwise A.rows == B.cols.
const std::vector<vcase> kTriCases = {
    {L, U, N, NU, 3, 3, 0, 0, 3, 5, 0},   {Rt, Lo, T, 0, 5, 5, 0, 0, 3, 5, 0},
    {7, U, CT, NU, 5, 5, 0, 0, 3, 5, 0},  {L, U, N, NU, 3, 4, 0, 0, 3, 4, 1},
    {L, U, N, NU, 3, 3, 0, 0, 4, 3, 2},   {Rt, U, N, NU, 3, 3, 0, 0, 3, 4, 3},
    {L, Lo, CT, NU, 0, 0, 0, 0, 0, 6, 0},
};

template <class P>
void all_ops() {
  run_cases<P>(op::symm, kSymmCases);
  run_cases<P>(op::syrk, kSyrkCases);
  run_cases<P>(op::syr2k, kSyr2kCases);
  run_cases<P>(op::trmm, kTriCases);
  run_cases<P>(op::trsm, kTriCases);
  // The guard keeps Hermitian operations away from the real precisions, where call_view would
  // record a failure. They reuse the symmetric tables because their shape rules are the same.
  if constexpr (P::complex) {
    run_cases<P>(op::hemm, kSymmCases);
    run_cases<P>(op::herk, kSyrkCases);
    run_cases<P>(op::her2k, kSyr2kCases);
  }
}

TEST(Level3Views, ChecksReportsAndResultsSingle) { all_ops<S>(); }
TEST(Level3Views, ChecksReportsAndResultsDouble) { all_ops<D>(); }
// The complex precisions run eight operations, the real ones above five.
TEST(Level3Views, ChecksReportsAndResultsComplex) { all_ops<Cc>(); }
TEST(Level3Views, ChecksReportsAndResultsDoubleComplex) { all_ops<Z>(); }

}  // namespace
