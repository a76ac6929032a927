#!/usr/bin/env python3
"""Writes seeded benchmark data files of clone genotypes.

  generate_data.py KIND SEED OUT

KIND is one of
  wide20   1000 clones x 20 loci, 8-20 alleles per locus
  wide50   1000 clones x 50 loci, 8-20 alleles per locus
  dense    300 clones x 6 loci, 2-3 alleles per locus (millions of trios pass)
  grand20  5500 clones x 20 loci, 8-20 alleles per locus (beyond morvanti's limits)
  grand50  10000 clones x 50 loci, 8-20 alleles per locus (beyond morvanti's limits)
  CLONES:LOCI:MIN_ALLELES:MAX_ALLELES  any other shape

Allele frequencies are skewed (weights falling geometrically), about 3% of the
alleles are missing, about 5% of the clones duplicate an earlier clone under
another name, and about 10% are true offspring of two other clones; they stand
at random positions of the file.
"""
import random
import sys

SHAPES = {
    "wide20": (1000, 20, 8, 20),
    "wide50": (1000, 50, 8, 20),
    "dense": (300, 6, 2, 3),
    "grand20": (5500, 20, 8, 20),
    "grand50": (10000, 50, 8, 20),
}


def main():
    kind, seed, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    clones, loci, low, high = SHAPES.get(kind) or tuple(int(x) for x in kind.split(":"))
    rnd = random.Random(seed)

    sizes, weights = [], []
    for k in range(loci):
        count = rnd.randint(low, high)
        step = rnd.choice((2, 4))
        base = 80 + 10 * rnd.randint(0, 20)
        sizes.append([base + step * j for j in range(count)])
        ratio = rnd.uniform(0.55, 0.85)
        weights.append([ratio ** j for j in range(count)])

    def random_genotype():
        return [tuple(rnd.choices(sizes[k], weights[k], k=2)) for k in range(loci)]

    # Founders first, then duplicates and offspring of earlier genotypes;
    # the file order is shuffled afterwards.
    duplicates = clones * 5 // 100
    offspring = clones * 10 // 100
    founders = clones - duplicates - offspring
    genotypes = [random_genotype() for _ in range(founders)]
    for _ in range(offspring):
        a, b = rnd.sample(range(len(genotypes)), 2)
        child = []
        for k in range(loci):
            pair = [rnd.choice(genotypes[a][k]), rnd.choice(genotypes[b][k])]
            rnd.shuffle(pair)
            child.append(tuple(pair))
        genotypes.append(child)
    for _ in range(duplicates):
        genotypes.append(list(rnd.choice(genotypes)))
    rnd.shuffle(genotypes)

    # Four-digit names up to 9999 clones, as the smaller sets have always had.
    digits = max(4, len(str(clones)))
    with open(out, "w", newline="\n") as f:
        f.write("Nr,Name" + "".join(f",L{k + 1:02d}," for k in range(loci)) + "\n")
        for i, genotype in enumerate(genotypes):
            fields = []
            for first, second in genotype:
                fields.append("" if rnd.random() < 0.03 else str(first))
                fields.append("" if rnd.random() < 0.03 else str(second))
            f.write(f"{i + 1},C{i + 1:0{digits}d}," + ",".join(fields) + "\n")


if __name__ == "__main__":
    main()
