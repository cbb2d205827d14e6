# JUCE 7.0.5 writes the scale points of choice parameters as normalised values
# (0..1) while the parameter's range is the choice index (0..48), so hosts
# label every semitone choice wrongly. This rewrites each scale point of a
# parameter whose lv2:maximum is above 1 to the index it stands for.
/^plug:/ { maximum = 1 }
/lv2:maximum/ { for (i = 1; i <= NF; ++i) if ($i == "lv2:maximum") maximum = $(i + 1) + 0 }
/rdf:value/ && maximum > 1 {
    for (i = 1; i <= NF; ++i)
        if ($i == "rdf:value") {
            index_value = int($(i + 1) * maximum + 0.5)
            sub(/rdf:value [0-9.eE+-]+/, "rdf:value " index_value)
        }
}
{ print }
