#include "checks/homonym_check.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "data/clone_name.h"

namespace morvanti {
namespace {

// The name compared: trimmed of blanks, ASCII letters in lower case.
std::string name_key(const CloneRecord& clone) {
    std::string_view name = name_as_read(clone);
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
    std::string key(name);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}

bool typed(const AllelePair& pair) { return pair.first != MISSING_ALLELE && pair.second != MISSING_ALLELE; }

bool same_genotype(const AllelePair& a, const AllelePair& b) {
    return (a.first == b.first && a.second == b.second) || (a.first == b.second && a.second == b.first);
}

// The alleles of the header's loci as one text, so that clones of one name
// with the very same genotypes are compared once.
std::string genotype_key(const CloneRecord& clone, int loci) {
    std::string key;
    for (int k = 0; k < loci; ++k) {
        const AllelePair& pair = clone.alleles[static_cast<std::size_t>(k)];
        for (const std::int32_t allele : {pair.first, pair.second}) key += std::to_string(allele) + ",";
    }
    return key;
}

}  // namespace

void check_homonyms(const GenotypeData& data, std::vector<InputCheck>& checks) {
    // Per name, the first clone of each distinct genotype, in file order: the
    // first earlier clone that a clone differs from is always the first of its
    // genotype, so only those are compared, and a name given to many copies
    // of one genotype costs one comparison a clone.
    struct Earlier {
        std::vector<int> clones;
        std::set<std::string> genotypes;
    };
    std::map<std::string, Earlier> by_name;
    for (int i = 0; i < data.clone_count; ++i) {
        const CloneRecord& clone = data.clones[static_cast<std::size_t>(i)];
        const std::string key = name_key(clone);
        if (key.empty()) continue;
        Earlier& earlier = by_name[key];
        const bool first_of_genotype = earlier.genotypes.insert(genotype_key(clone, data.locus_count)).second;
        for (const int j : earlier.clones) {
            const CloneRecord& other = data.clones[static_cast<std::size_t>(j)];
            int compared = 0;
            std::string differing;
            int differ = 0;
            for (int k = 0; k < data.locus_count; ++k) {
                const AllelePair& a = clone.alleles[static_cast<std::size_t>(k)];
                const AllelePair& b = other.alleles[static_cast<std::size_t>(k)];
                if (!typed(a) || !typed(b)) continue;
                ++compared;
                if (same_genotype(a, b)) continue;
                std::string_view name = data.loci[static_cast<std::size_t>(k)].name;
                while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.remove_suffix(1);
                differing += differ++ == 0 ? "" : ",";
                differing += name;
            }
            if (differ == 0) continue;
            InputCheck check;
            check.check = "homonym";
            check.line = i + 2;
            check.clone = i;
            check.detail = "named as clone " + std::to_string(other.number) + " (" + std::string(name_as_read(other)) +
                           ") at line " + std::to_string(j + 2) + ", but the genotypes differ at " +
                           std::to_string(differ) + " of " + std::to_string(compared) +
                           (compared == 1 ? " compared locus (" : " compared loci (") + differing + ")";
            check.advice =
                "one name for two genotypes is a mislabelled sample or two accessions under one name: check the "
                "labels, and give different accessions different names";
            checks.push_back(std::move(check));
            break;
        }
        if (first_of_genotype) earlier.clones.push_back(i);
    }
}

}  // namespace morvanti
