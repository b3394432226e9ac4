#!/usr/bin/env python3
"""The catalogue checker finds each kind of fault in a small catalogue."""
import copy
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'app', 'l10n', 'tools'))
import catalogue_data as data  # noqa: E402
import check_catalogue  # noqa: E402

KEYS = [
    {'key': 'title', 'area': 'shared', 'args': []},
    {'key': 'roundOf', 'area': 'focus', 'args': [{'name': '0', 'type': 'int'}, {'name': '1', 'type': 'int'}]},
    {'key': 'cardsPerDay', 'area': 'decks', 'args': [{'name': 'count', 'type': 'int'}], 'plural': 'count'},
    {'key': 'settings', 'area': 'settings', 'args': [], 'sameAs': 'title'},
]


def catalogue():
    langs = {code: {'title': None, 'roundOf': None, 'cardsPerDay': None, 'settings': None}
             for code in data.LANGUAGES}
    langs['en'] = {'title': 'Focus', 'roundOf': 'Round {0} of {1}',
                   'cardsPerDay': {'one': '1 card a day', 'other': '{count} cards a day'}, 'settings': 'Focus'}
    langs['ja']['roundOf'] = '{1}回中{0}回目'
    langs['ru']['cardsPerDay'] = {'one': '{count} карточка', 'few': '{count} карточки',
                                  'many': '{count} карточек', 'other': '{count} карточки'}
    langs['ar']['cardsPerDay'] = {'one': 'بطاقة', 'two': 'بطاقتان', 'other': '{count} بطاقة'}
    langs['de']['title'] = 'Fokus'
    return langs


class CheckerTest(unittest.TestCase):
    def test_sound_catalogue_passes_and_counts_untranslated(self):
        langs = catalogue()
        self.assertEqual(data.structural_errors(KEYS, langs), [])
        counts = data.untranslated_counts(KEYS, langs)
        self.assertEqual(counts['en'], 0)
        self.assertEqual(counts['de'], 2)  # settings follows title
        self.assertEqual(data.resolved(KEYS, langs)['de']['settings'], 'Fokus')

    def test_each_fault_is_reported(self):
        cases = [
            ('missing key', lambda l: l['fr'].pop('title'), 'fr: key title missing'),
            ('unknown key', lambda l: l['fr'].update(extra='x'), 'fr: unknown key extra'),
            ('lost placeholder', lambda l: l['de'].update(roundOf='Runde {0}'), 'de: roundOf places'),
            ('few in German', lambda l: l['de'].update(cardsPerDay={'one': 'a', 'few': 'b', 'other': '{count}'}),
             'de: cardsPerDay has form few'),
            ('no other form', lambda l: l['ru'].update(cardsPerDay={'one': '{count}'}), 'ru: cardsPerDay lacks'),
            ('forms on a plain key', lambda l: l['es'].update(title={'one': 'a', 'other': 'b'}),
             'es: title has plural forms'),
            ('English gap', lambda l: l['en'].update(title=None), 'en: key title has no text'),
            ('alias differs in English', lambda l: l['en'].update(settings='Settings'), 'en: settings must hold'),
        ]
        for name, mutate, expected in cases:
            langs = copy.deepcopy(catalogue())
            mutate(langs)
            errors = data.structural_errors(KEYS, langs)
            self.assertTrue(any(expected in e for e in errors), '%s: %s' % (name, errors))

    def test_a_key_names_a_known_area(self):
        for area, expected in [(None, "title: area None is none of shared"), ('focs', "title: area 'focs'")]:
            keys = copy.deepcopy(KEYS)
            keys[0].pop('area')
            if area:
                keys[0]['area'] = area
            errors = data.structural_errors(keys, catalogue())
            self.assertTrue(any(expected in e for e in errors), '%s: %s' % (area, errors))

    def test_an_arabic_form_may_drop_the_count_if_another_keeps_it(self):
        langs = catalogue()
        self.assertEqual(data.structural_errors(KEYS, langs), [])
        langs['ar']['cardsPerDay'] = {'one': 'بطاقة', 'other': 'بطاقات'}
        self.assertTrue(data.structural_errors(KEYS, langs))

    def test_quoted_texts_are_compared(self):
        langs = data.resolved(KEYS, catalogue())
        good = [{'lang': 'ja', 'key': 'roundOf', 'text': '{1}回中{0}回目'},
                {'lang': 'ar', 'key': 'cardsPerDay', 'form': 'two', 'text': 'بطاقتان'},
                {'lang': 'de', 'key': 'settings', 'text': 'Fokus'}]
        self.assertEqual(check_catalogue.quoted_errors(langs, good), [])
        bad = [{'lang': 'ja', 'key': 'roundOf', 'text': '{0}回中{1}回目'},
               {'lang': 'ar', 'key': 'cardsPerDay', 'form': 'few', 'text': 'x'},
               {'lang': 'ko', 'key': 'roundOf', 'text': 'x'}]
        self.assertEqual(len(check_catalogue.quoted_errors(langs, bad)), 3)


if __name__ == '__main__':
    unittest.main()
