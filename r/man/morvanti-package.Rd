\name{morvanti-package}
\alias{morvanti-package}
\docType{package}
\title{The report program's analyses in R}
\description{
The analyses of \command{morvanti-report} on collections of clones typed at
codominant loci, computed by the same C++ library: \code{\link{morvanti_report}}
gives its tables as data frames, \code{\link{morvanti_read}} the data frame
the reader sees in a data file. The vignette \code{vignette("nancycats",
package = "morvanti")} runs them on \pkg{adegenet}'s \code{nancycats}.
}
