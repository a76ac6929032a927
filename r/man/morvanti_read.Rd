\name{morvanti_read}
\alias{morvanti_read}
\title{A data file as the reader sees it}
\description{
Reads a comma-separated data file with the reader of the programs and gives
the clones it read as a data frame laid out like the file.
}
\usage{
morvanti_read(path)
}
\arguments{
  \item{path}{the path of the data file.}
}
\value{
A data frame with one row per clone read, in file order: \code{number}
(integer), \code{name} (as read, without the \code{*} of an incomplete clone
and without a line end), then two integer columns per locus, named after the
locus with \code{.1} and \code{.2}, holding the allele sizes as read
(\code{NA} for a missing allele). Reading stops where the reader stops: at
the first line without a name. \code{\link{morvanti_report}} takes the data
frame back as it is.
}
\seealso{\code{\link{morvanti_report}}}
\examples{
path <- system.file("extdata", "accessions.csv", package = "morvanti")
clones <- morvanti_read(path)
head(clones[, 1:6])
}
