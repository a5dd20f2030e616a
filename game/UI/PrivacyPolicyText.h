/*
 * Holds one notice in two languages as compile-time string constants, with no code to run and
 * nothing to allocate: the pointers stay valid for the whole run. The two texts match paragraph by
 * paragraph, so a change to a statement in one has to be made in the other as well.
 */
#pragma once

namespace Meta::Ads {

/// The privacy notice shown in the consent dialog, for the sandbox ad network.
struct PrivacyPolicyText {
    // The compiler joins these adjacent literals into one string, so a line ends only where "\n"
    // stands. Breaks also fall inside sentences, as after "shows only", and "\n" on its own makes
    // the empty line between paragraphs.
    static constexpr const char* English =
        "Privacy notice\n"
        "\n"
        "This game shows advertisements through a test (sandbox) ad network built into the game.\n"
        "The sandbox runs entirely on this device: it sends nothing over the network and shows only\n"
        "test advertisements.\n"
        "\n"
        "What is processed: the game's application key and, on this device only, whether an\n"
        "advertisement was loaded, shown or closed. No name, contact details, location, advertising\n"
        "identifier or other personal data is collected, stored or shared.\n"
        "\n"
        "Your choice: you may agree or decline. The game plays the same either way.\n"
        "\n"
        "Stored data: the game keeps only your chosen language on this device. Uninstalling the\n"
        "game removes it.\n";
    // Cyrillic letters take two bytes each in UTF-8, so a byte count of this text is not its
    // character count.
    static constexpr const char* Russian =
        "Уведомление о конфиденциальности\n"
        "\n"
        "Игра показывает рекламу через тестовую (песочную) рекламную сеть, встроенную в игру.\n"
        "Песочница работает только на этом устройстве: она ничего не передаёт по сети и показывает\n"
        "только тестовую рекламу.\n"
        "\n"
        "Что обрабатывается: ключ приложения игры и, только на этом устройстве, сведения о том,\n"
        "была ли реклама загружена, показана или закрыта. Имя, контакты, местоположение, рекламный\n"
        "идентификатор и другие персональные данные не собираются, не хранятся и не передаются.\n"
        "\n"
        "Ваш выбор: вы можете согласиться или отказаться. Игра работает одинаково в обоих случаях.\n"
        "\n"
        "Хранимые данные: игра хранит на устройстве только выбранный вами язык. Удаление игры\n"
        "удаляет и его.\n";
};

}  // namespace Meta::Ads
