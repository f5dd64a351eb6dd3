/*
 * Builds the sticker catalogue from a table that pairs each group name with one string of asset
 * names separated by spaces. groups splits those strings on its first call and returns the same
 * list from then on. The order of the table is the order of the result, for groups and for the
 * names within them. A group's name doubles as part of its catalog key and as its English title.
 */
#include "model/StickerRegistry.h"

#include "model/ModelText.h"

#include <QStringList>

namespace davu::StickerRegistry {

QString StickerGroup::title() const
{
    // Renaming a group in the table changes this key too: "Reactions" is looked up as
    // "StickerGroup Reactions", so the catalog entry has to follow.
    const QByteArray key = "StickerGroup " + name.toUtf8();
    const QByteArray english = name.toUtf8();
    return modelText(key.constData(), english.constData());
}

const std::vector<StickerGroup>& groups()
{
    // The initialiser runs once, even when several threads make the first call. The list then
    // lives until the program ends, so the returned reference stays valid.
    static const std::vector<StickerGroup> all = [] {
        // Neighbouring string literals are joined by the compiler with nothing between them, so
        // each piece except a group's last must end in a space. Without it, "react_wink" and
        // "react_kiss" would fuse into one name. The prefixes keep equal words apart across
        // groups, as in react_wow, fb_wow and l_wow.
        const std::pair<const char*, const char*> table[] = {
            {"Reactions", "react_happy react_love react_laugh react_star_struck react_wow react_cool react_wink "
                          "react_kiss react_think react_meh react_sad react_cry react_angry react_nervous "
                          "react_sleepy react_silly"},
            {"Feedback", "fb_great fb_well_done fb_awesome fb_perfect fb_good_job fb_super fb_nice fb_wow fb_bravo "
                         "fb_excellent fb_keep_up fb_love_it fb_top fb_yes"},
            {"Numbers", "num_n1 num_n2 num_n3 num_n4 num_n5 num_n6 num_n7 num_n8 num_n9 num_n10 num_n11 num_n12 "
                        "num_n13 num_n14 num_n15"},
            {"Grades", "g_aplus g_a g_bplus g_b g_cplus g_c g_d g_f g_100 g_95 g_90 g_pass g_1010 g_100pct"},
            {"Arrows", "arr_right arr_up arr_left arr_down arr_up_right arr_down_right arr_up_left arr_down_left "
                       "arr_curve arr_refresh arr_look arr_double"},
            {"Callouts", "call_excl call_ques call_dots call_check call_cross call_ok call_heart call_star call_note "
                         "call_plus call_think call_chat"},
            {"Stars", "st_star st_star_pink st_star_blue st_sparkle st_star_face st_shooting st_burst "
                      "st_outline_star st_star_circle st_rating st_twinkle st_star_double"},
            {"Hearts", "hrt_heart hrt_heart_pink hrt_heart_purple hrt_heart_outline hrt_double_heart "
                       "hrt_sparkle_heart hrt_heart_face hrt_heart_arrow hrt_broken_heart hrt_heart_cluster "
                       "hrt_pixel_heart hrt_rainbow_heart"},
            {"Labels", "l_note l_todo l_new l_important l_done l_wip l_fix l_idea l_hot l_tip l_wow l_top"},
            {"Markers", "mk_flag mk_flag_green mk_pin mk_pin_blue mk_pushpin mk_bookmark mk_bookmark_star mk_tag "
                        "mk_tag_price mk_location mk_flag_check mk_ribbon"},
            {"Tasks", "tsk_check_box tsk_empty_box tsk_check_circle tsk_cross_circle tsk_progress tsk_clock "
                      "tsk_hourglass tsk_target tsk_list tsk_star_check tsk_excl_circle tsk_pause"},
            {"Hands", "hand_thumb_up hand_thumb_down hand_ok hand_point_up hand_point_right hand_wave hand_clap "
                      "hand_fist hand_peace hand_write"},
            {"Awards", "awd_medal awd_trophy awd_rosette awd_crown awd_badge1 awd_laurel awd_cup awd_shield_star "
                       "awd_star_medal awd_first"},
            {"Celebrate", "cel_party_popper cel_confetti cel_balloon cel_gift cel_fireworks cel_party_hat "
                          "cel_sparkles cel_cake cel_champagne cel_star_burst"},
            {"Office", "off_calendar off_clock off_clip off_folder off_mail off_gear off_magnifier off_doc "
                       "off_pushpin off_coffee off_pen off_briefcase"},
            {"School", "sch_book sch_open_book sch_pencil sch_ruler sch_grad_cap sch_apple sch_backpack sch_globe "
                       "sch_crayon sch_calculator sch_notebook sch_abc"},
            {"Tech", "tech_laptop tech_phone tech_wifi tech_cloud tech_gear2 tech_battery tech_monitor tech_bulb "
                     "tech_mail2 tech_folder2"},
            {"Weather", "wth_sun wth_cloud wth_rain wth_sun_cloud wth_moon wth_night wth_rainbow wth_snow "
                        "wth_lightning wth_umbrella"},
            {"Nature", "nat_leaf nat_flower nat_tree nat_sprout nat_cactus nat_mushroom nat_sunflower nat_clover "
                       "nat_tulip nat_palm"},
            {"Food", "food_coffee food_tea food_donut food_apple food_pizza food_cupcake food_icecream food_cookie "
                     "food_water food_burger"},
        };
        std::vector<StickerGroup> out;
        for (const auto& [name, names] : table) {
            StickerGroup g{QString::fromLatin1(name), {}};
            // Skipping empty parts means that a doubled or trailing space in the table adds no
            // empty asset name.
            for (const QString& n : QString::fromLatin1(names).split(u' ', Qt::SkipEmptyParts))
                g.assetNames.push_back(n);
            out.push_back(std::move(g));
        }
        return out;
    }();
    return all;
}

} // namespace davu::StickerRegistry
